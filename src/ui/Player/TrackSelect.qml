import QtQuick
import Quorvel.Player
import Quorvel.Playback

// The track menu bar: video quality, audio language and subtitles, each
// shown only when the stream offers something to choose.
Row {
    id: select
    objectName: "trackSelect"

    property availableTracks available: PlayerControlRules.noTracks()
    property currentTracks current: PlayerControlRules.noSelection()

    signal trackSelected(string type, int id)
    // Only changes are reported. Leaving is reported 300 ms late, so moving
    // between the bar and a panel does not count as leaving.
    signal hoverReported(bool hovered)

    property int hoverGeneration: 0
    property bool hovered: false
    readonly property bool menuOpen: video.panelOpen || audio.panelOpen || subtitles.panelOpen
    readonly property bool pointerInside: video.pointerInside || audio.pointerInside || subtitles.pointerInside

    // From the rows, not the sections' visibility, which follows this item's.
    visible: video.rows.length + audio.rows.length + subtitles.rows.length > 0
    spacing: 4

    function _report(value) {
        if (hovered === value)
            return
        hovered = value
        hoverReported(value)
    }

    onPointerInsideChanged: {
        ++hoverGeneration
        if (pointerInside) {
            _report(true)
        } else {
            leaveTimer.generation = hoverGeneration
            leaveTimer.restart()
        }
    }
    // A hidden menu cannot be hovered.
    onVisibleChanged: if (!visible) _report(false)

    Timer {
        id: leaveTimer
        property int generation: 0
        interval: 300
        onTriggered: {
            if (generation === select.hoverGeneration && select.visible)
                select._report(false)
        }
    }

    TrackMenuSection {
        id: video
        objectName: "videoTrackButton"
        sectionTitle: qsTr("🎥 Video Track")
        trackType: "video"
        rows: PlayerControlRules.videoMenu(select.available, select.current)
        onTrackChosen: (type, id) => select.trackSelected(type, id)
    }
    TrackMenuSection {
        id: audio
        objectName: "audioTrackButton"
        sectionTitle: qsTr("🔊 Audio Track")
        trackType: "audio"
        rows: PlayerControlRules.audioMenu(select.available, select.current)
        onTrackChosen: (type, id) => select.trackSelected(type, id)
    }
    TrackMenuSection {
        id: subtitles
        objectName: "subtitleTrackButton"
        sectionTitle: qsTr("💬 Subtitle Track")
        trackType: "text"
        rows: PlayerControlRules.textMenu(select.available, select.current)
        onTrackChosen: (type, id) => select.trackSelected(type, id)
    }
}
