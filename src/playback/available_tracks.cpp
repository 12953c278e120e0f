/*
 * Wraps each track in a QVariant, keeping list order, so QML can read the track lists.
 */
#include "available_tracks.h"

QVariantList AvailableTracks::toList(const QList<Track>& tracks) {
    QVariantList out;
    out.reserve(tracks.size());
    for (const Track& t : tracks)
        out.append(QVariant::fromValue(t));
    return out;
}
