#pragma once

// Hands the engines of this library to PlayerFactory. Called once at start-up.
class PlaybackEngines {
public:
    PlaybackEngines() = delete;

    static void registerAll();
};
