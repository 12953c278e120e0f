#include "playback_engines.h"

#include "mpv/media_kit_player_controller.h"
#include "playback/player_factory.h"
#include "vlc/vlc_player_controller.h"
#include "web/shaka_player_controller.h"

#include <QtQml/qqmlextensionplugin.h>

// The engines' video surfaces are QML modules of their own; linking them here
// keeps them in every program that registers the engines.
Q_IMPORT_QML_PLUGIN(Quorvel_Playback_MpvPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_Playback_VlcPlugin)
Q_IMPORT_QML_PLUGIN(Quorvel_Playback_WebPlugin)

PlayerFactory::Creator PlaybackEngines::mediaKit() {
    return [](const PlayerRequest& request) {
        return std::make_unique<MediaKitPlayerController>(request.url, request.headers);
    };
}

PlayerFactory::Creator PlaybackEngines::vlc() {
    return [](const PlayerRequest& request) {
        return std::make_unique<VlcPlayerController>(request.url, request.headers);
    };
}

PlayerFactory::Creator PlaybackEngines::webView() {
    return [](const PlayerRequest& request) {
        return std::make_unique<ShakaPlayerController>(request.url, request.licenseKey, request.headers);
    };
}
