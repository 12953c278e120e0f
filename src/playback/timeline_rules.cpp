/*
 * Converts a millisecond position and duration into a seconds-based TimelineInfo that is seekable
 * from zero.
 */
#include "timeline_rules.h"

// Example: 30000 ms and 90000000 ms give 30 s and 90000 s; 90000 exceeds 86400, so the stream is
// live, and it is 89970 s behind its end, so it is DVR.
TimelineInfo TimelineRules::timelineFor(qint64 positionMs, qint64 durationMs) {
    const double position = double(positionMs) / 1000.0;
    const double duration = double(durationMs) / 1000.0;
    TimelineInfo info;
    info.seekableStart = 0.0;
    info.seekableEnd = duration;
    info.currentTime = position;
    info.duration = duration;
    info.isLive = duration > kLiveDurationSeconds;
    info.isDvr = info.isLive && duration - position > kDvrDistanceSeconds;
    info.presentationTimeOffset = 0.0;
    return info;
}
