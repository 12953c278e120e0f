#pragma once

#include "timeline_info.h"

#include <QtGlobal>

// How an engine that reports only a position and a duration derives the
// timeline: a reported duration over a day means a live stream, and a live
// stream watched well behind its end is in DVR mode.
class TimelineRules {
public:
    TimelineRules() = delete;

    static constexpr double kLiveDurationSeconds = 86400.0;
    static constexpr double kDvrDistanceSeconds = 15.0;

    // Both in whole milliseconds; seekable from 0 to the duration.
    static TimelineInfo timelineFor(qint64 positionMs, qint64 durationMs);
};
