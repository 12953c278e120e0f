#pragma once

#include "playback/player_factory.h"

// The engines this build has, as constructors for PlayerFactory. The
// application's start-up registers them; tests register the ones they run.
class PlaybackEngines {
public:
    PlaybackEngines() = delete;

    // The mpv engine.
    static PlayerFactory::Creator mediaKit();
    // The VLC engine; libVLC must have been loaded (VlcLibrary).
    static PlayerFactory::Creator vlc();
    // The web-view engine (DASH and ClearKey routes); Qt WebEngine must have
    // been prepared before the application object (WebViewPlatform).
    static PlayerFactory::Creator webView();
};
