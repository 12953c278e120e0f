#pragma once

#include "playback/available_tracks.h"
#include "playback/current_tracks.h"
#include "playback/player_controller.h"
#include "playback/timeline_info.h"
#include "playback/track.h"

#include <QtQml/qqml.h>

// The contract's types live in a library without QML; they are made known
// to QML here, in the Quorvel.Playback module.

struct PlayerControllerForeign {
    Q_GADGET
    QML_FOREIGN(PlayerController)
    QML_NAMED_ELEMENT(PlayerController)
    QML_UNCREATABLE("Controllers are made by PlayerFactory")
};

struct TrackForeign {
    Q_GADGET
    QML_FOREIGN(Track)
    QML_VALUE_TYPE(track)
};

struct AvailableTracksForeign {
    Q_GADGET
    QML_FOREIGN(AvailableTracks)
    QML_VALUE_TYPE(availableTracks)
};

struct CurrentTracksForeign {
    Q_GADGET
    QML_FOREIGN(CurrentTracks)
    QML_VALUE_TYPE(currentTracks)
};

struct TimelineInfoForeign {
    Q_GADGET
    QML_FOREIGN(TimelineInfo)
    QML_VALUE_TYPE(timelineInfo)
};
