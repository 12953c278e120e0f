#pragma once

#include "playback/available_tracks.h"
#include "playback/current_tracks.h"
#include "playback/timeline_info.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The rules behind the seek bar, the volume control and the track menu, kept
// apart from the QML so they can be checked without a window.
class PlayerControlRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum VolumeLevel { VolumeOff, VolumeMute, VolumeDown, VolumeUp };
    Q_ENUM(VolumeLevel)

    using QObject::QObject;

    // Where the current time sits in the seekable range, 0..1; 0 when the
    // range is empty or not a number.
    static double calculateProgress(const TimelineInfo& timeline);
    // The time to seek to for a fraction of the bar's width; includes the
    // presentation offset, so the web-view engine gets its absolute time.
    static double calculateTimeFromPosition(const TimelineInfo& timeline, double fraction);
    // "HH:mm:ss" in local time of the epoch plus `seconds`.
    static QString formatTimestamp(double seconds);
    static VolumeLevel volumeLevel(double volume, bool muted);

    // What the menu lists; the controller's lists stay as they are.
    // Video: the first track of each height, highest first, none without a height.
    static QList<Track> deduplicateVideoTracks(const QList<Track>& tracks);
    // Audio and subtitles: the first track of each language (or id, without one).
    static QList<Track> deduplicateAudioTracks(const QList<Track>& tracks);
    static QList<Track> deduplicateTextTracks(const QList<Track>& tracks);

    // Menu rows, each {title, description, id, checked}, in the order shown.
    static QVariantList videoRows(const AvailableTracks& available, const CurrentTracks& current);
    static QVariantList audioRows(const AvailableTracks& available, const CurrentTracks& current);
    static QVariantList textRows(const AvailableTracks& available, const CurrentTracks& current);

    // What the controls show while there is no controller.
    Q_INVOKABLE TimelineInfo noTimeline() const { return {}; }
    Q_INVOKABLE AvailableTracks noTracks() const { return {}; }
    Q_INVOKABLE CurrentTracks noSelection() const { return {}; }

    Q_INVOKABLE double progress(const TimelineInfo& timeline) const { return calculateProgress(timeline); }
    Q_INVOKABLE double timeAt(const TimelineInfo& timeline, double fraction) const {
        return calculateTimeFromPosition(timeline, fraction);
    }
    Q_INVOKABLE QString timestamp(double seconds) const { return formatTimestamp(seconds); }
    Q_INVOKABLE int volumeIcon(double volume, bool muted) const { return volumeLevel(volume, muted); }
    Q_INVOKABLE QVariantList videoMenu(const AvailableTracks& available, const CurrentTracks& current) const {
        return videoRows(available, current);
    }
    Q_INVOKABLE QVariantList audioMenu(const AvailableTracks& available, const CurrentTracks& current) const {
        return audioRows(available, current);
    }
    Q_INVOKABLE QVariantList textMenu(const AvailableTracks& available, const CurrentTracks& current) const {
        return textRows(available, current);
    }
};
