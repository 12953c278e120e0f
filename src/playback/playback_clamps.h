#pragma once

#include <optional>

// The bounds every engine applies to the user's volume, mute and skip
// requests. Times in seconds, volume as 0.0 to 1.0.
class PlaybackClamps {
public:
    PlaybackClamps() = delete;

    static constexpr double kSkipSeconds = 10.0;

    static double volume(double requested);
    // The level to give an engine whose scale is 0 to `scale`: silence while muted.
    static double engineVolume(double volume, bool muted, double scale = 100.0);
    // Ten seconds on, but not past a known end (a duration of 0 is unknown).
    static double skipForwardTarget(double position, double duration);
    // Ten seconds back, but not before the start of what can be sought.
    static double skipBackwardTarget(double position, double seekableStart = 0.0);
    // The live edge, or none while the duration is unknown (0).
    static std::optional<double> liveEdge(double duration);
    // Engines seek to whole milliseconds; the fraction is cut off, not rounded.
    static double wholeMilliseconds(double seconds);
};
