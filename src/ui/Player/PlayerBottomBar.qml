import QtQuick
import QtQuick.Layouts
import Quorvel.Controls
import Quorvel.Player
import Quorvel.Playback

// The player's bottom bar, shown only with a controller: seek bar, volume,
// pin and full-screen buttons. While the pointer is on it, the view keeps the
// bars shown.
Rectangle {
    id: bar
    objectName: "bottomBar"

    property bool shown: true
    property PlayerController controller: null
    property bool fullScreen: false
    property bool pinned: false

    readonly property bool hovered: barHover.hovered

    signal pinToggleRequested()
    signal fullScreenToggleRequested()
    signal volumeUseReported(bool inUse)

    height: bottomRow.implicitHeight + 24
    radius: 8
    color: Qt.rgba(0, 0, 0, 0.4)
    opacity: bar.shown && bar.controller !== null ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 150 } }

    HoverHandler { id: barHover }

    RowLayout {
        id: bottomRow
        anchors { fill: parent; margins: 12 }
        spacing: 12
        VideoSeekbar {
            Layout.fillWidth: true
            timeline: bar.controller ? bar.controller.timelineInfo : PlayerControlRules.noTimeline()
            onSeekRequested: (seconds) => bar.controller.seekTo(seconds)
            onSkipBackwardRequested: bar.controller.skipBackward()
            onSkipForwardRequested: bar.controller.skipForward()
            onJumpToLiveRequested: bar.controller.jumpToLive()
        }
        VolumeControl {
            volume: bar.controller ? bar.controller.volume : 1
            muted: bar.controller ? bar.controller.isMuted : false
            onVolumeRequested: (volume) => bar.controller.setVolume(volume)
            onMuteToggleRequested: bar.controller.toggleMute()
            onInUseReported: (inUse) => bar.volumeUseReported(inUse)
        }
        PlayerBarButton {
            objectName: "pinButton"
            visible: !bar.fullScreen
            iconName: "pin"
            iconColor: bar.pinned ? Theme.success : "white"
            toolTip: bar.pinned ? qsTr("Unpin Window") : qsTr("Pin Window")
            onClicked: bar.pinToggleRequested()
        }
        PlayerBarButton {
            objectName: "fullScreenButton"
            iconName: bar.fullScreen ? "minimize" : "maximize"
            toolTip: bar.fullScreen ? qsTr("Exit Fullscreen") : qsTr("Fullscreen")
            onClicked: bar.fullScreenToggleRequested()
        }
    }
}
