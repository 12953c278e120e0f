/*
 * Plain arithmetic for the volume, skip and seek bounds the engines share.
 */
#include "playback_clamps.h"

#include <QtGlobal>
#include <cmath>

double PlaybackClamps::volume(double requested) {
    return qBound(0.0, requested, 1.0);
}

double PlaybackClamps::engineVolume(double volume, bool muted, double scale) {
    return muted ? 0.0 : volume * scale;
}

double PlaybackClamps::skipForwardTarget(double position, double duration) {
    const double target = position + kSkipSeconds;
    // A duration of 0 or less never limits; position 95 with duration 100 gives 100 instead of
    // 105.
    return duration > 0.0 && duration < target ? duration : target;
}

double PlaybackClamps::skipBackwardTarget(double position, double seekableStart) {
    return qMax(seekableStart, position - kSkipSeconds);
}

std::optional<double> PlaybackClamps::liveEdge(double duration) {
    if (duration == 0.0)
        return std::nullopt;
    return duration;
}

double PlaybackClamps::wholeMilliseconds(double seconds) {
    // 1.23456 s becomes 1.234 s; negative times move toward zero.
    return std::trunc(seconds * 1000.0) / 1000.0;
}
