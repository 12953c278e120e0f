#include "playback_engines.h"

#include "mpv/media_kit_player_controller.h"
#include "playback/player_factory.h"

void PlaybackEngines::registerAll() {
    PlayerFactory::registerEngine(PlayerFactory::Engine::mediaKit, [](const PlayerRequest& request) {
        return std::make_unique<MediaKitPlayerController>(request.url, request.headers);
    });
}
