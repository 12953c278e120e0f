/*
 * Holds a stream's audio, video and subtitle tracks and shows each list to QML as a variant list,
 * rebuilt on every read.
 */
#pragma once

#include "track.h"

#include <QList>
#include <QVariantList>

// The tracks a stream offers, by kind.
struct AvailableTracks {
    Q_GADGET
    Q_PROPERTY(QVariantList audio READ audioList)
    Q_PROPERTY(QVariantList video READ videoList)
    Q_PROPERTY(QVariantList text READ textList)

public:
    QList<Track> audio;
    QList<Track> video;
    QList<Track> text; // subtitles

    static AvailableTracks empty() { return {}; }

    // Equal only when all three lists match track for track, in the same order.
    friend bool operator==(const AvailableTracks&, const AvailableTracks&) = default;

private:
    static QVariantList toList(const QList<Track>& tracks);
    QVariantList audioList() const { return toList(audio); }
    QVariantList videoList() const { return toList(video); }
    QVariantList textList() const { return toList(text); }
};
