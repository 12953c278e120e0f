#pragma once

#include "player_controller.h"
#include "player_request.h"
#include "playlist/m3u_channel.h"
#include "playlist/m3u_source.h"

#include <functional>
#include <memory>

// Picks the engine for a route and builds the request headers it must send.
// Engines register their constructors at start-up, so this library needs no
// graphics; an engine that is not registered yields a controller whose
// initialize fails with a clear message. UI thread only.
class PlayerFactory {
public:
    enum class Engine { mediaKit, vlc, webView };
    using Creator = std::function<std::unique_ptr<PlayerController>(const PlayerRequest&)>;

    PlayerFactory() = delete;

    // A new, not yet initialised controller for the route.
    static std::unique_ptr<PlayerController> createPlayer(const M3UChannel& channel, const M3USource& source);

    // The user may choose the engine only for routes that are not DASH or ClearKey.
    static bool canSwitchPlayerEngine(const M3UChannel& channel);

    // Replaces the constructor of an engine; an empty creator removes it.
    static void registerEngine(Engine engine, Creator creator);

    static bool _isMpdClearkeyStream(const M3UChannel& channel);

    // Global user agent, global headers, source headers, entry headers; a
    // later layer wins for the same key, and keys are compared exactly.
    static std::optional<HeaderMap> _mergeHeadersWithGlobal(const M3UChannel& channel,
                                                            const M3USource& source);
    static std::optional<HeaderMap> _parseSourceHeaders(const M3USource& source);

    static constexpr QLatin1StringView kDashUnavailable{"DASH playback is not available in this build"};
    static constexpr QLatin1StringView kVlcUnavailable{"VLC playback is not available in this build"};
    static constexpr QLatin1StringView kMpvUnavailable{"mpv playback is not available in this build"};
};
