#pragma once

#include <QMetaType>

// The playback timeline for the seek bar; times in seconds.
struct TimelineInfo {
    Q_GADGET
    Q_PROPERTY(double seekableStart MEMBER seekableStart)
    Q_PROPERTY(double seekableEnd MEMBER seekableEnd)
    Q_PROPERTY(double currentTime MEMBER currentTime)
    Q_PROPERTY(double duration MEMBER duration)
    Q_PROPERTY(bool isLive MEMBER isLive)
    Q_PROPERTY(bool isDvr MEMBER isDvr)
    Q_PROPERTY(double presentationTimeOffset MEMBER presentationTimeOffset)

public:
    double seekableStart = 0.0;
    double seekableEnd = 0.0;
    double currentTime = 0.0;
    double duration = 0.0;
    bool isLive = false;
    bool isDvr = false;                  // live, and more than 15 s behind its end
    double presentationTimeOffset = 0.0; // added to a position to get the stream's own time

    friend bool operator==(const TimelineInfo&, const TimelineInfo&) = default;
};
