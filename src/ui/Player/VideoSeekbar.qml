import QtQuick
import QtQuick.Layouts
import Quorvel.Controls
import Quorvel.Player
import Quorvel.Playback

// The timeline with its skip and jump-to-live buttons and the live badge.
// It draws the controller's reported position only: a press or drag asks for
// a seek and the thumb follows once the engine has moved.
RowLayout {
    id: seekbar
    objectName: "videoSeekbar"

    property timelineInfo timeline: PlayerControlRules.noTimeline()

    signal seekRequested(real seconds)
    signal skipBackwardRequested()
    signal skipForwardRequested()
    signal jumpToLiveRequested()

    readonly property real progress: PlayerControlRules.progress(seekbar.timeline)

    spacing: 0

    PlayerBarButton {
        objectName: "skipBackwardButton"
        iconName: "rewind"
        iconSize: 20
        minimumSize: 32
        padding: 0
        toolTip: qsTr("Skip backward 10s")
        onClicked: seekbar.skipBackwardRequested()
    }
    Item { implicitWidth: 12 }
    Item {
        id: timelineBar
        objectName: "seekTimeline"
        Layout.fillWidth: true
        implicitHeight: 8
        Layout.alignment: Qt.AlignVCenter

        property bool hovering: false
        property real hoverFraction: 0
        property real hoverX: 0

        function fractionAt(x) {
            return width > 0 ? Math.max(0, Math.min(1, x / width)) : 0
        }

        Rectangle {
            anchors.fill: parent
            radius: 4
            color: Qt.rgba(1, 1, 1, 0.3)
            Rectangle {
                objectName: "seekFill"
                width: seekbar.progress * parent.width
                height: parent.height
                radius: 4
                color: "white"
            }
        }
        // A blurred shadow would need an effects module; a wider faint disc
        // under the thumb reads the same at this size.
        Rectangle {
            x: thumb.x - 2
            y: thumb.y - 1
            width: thumb.width + 4
            height: thumb.height + 4
            radius: height / 2
            color: Qt.rgba(0, 0, 0, 0.3)
        }
        Rectangle {
            id: thumb
            objectName: "seekThumb"
            x: seekbar.progress * timelineBar.width - 8
            y: -4
            width: 16
            height: 16
            radius: 8
            color: "black"
            border.color: "white"
            border.width: 2
        }
        MouseArea {
            objectName: "seekArea"
            // Taller than the bar so it is easy to hit.
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
            height: 24
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onEntered: timelineBar.hovering = true
            onExited: timelineBar.hovering = false
            onPressed: (mouse) => seekbar.seekRequested(PlayerControlRules.timeAt(seekbar.timeline, timelineBar.fractionAt(mouse.x)))
            onPositionChanged: (mouse) => {
                timelineBar.hoverFraction = timelineBar.fractionAt(mouse.x)
                timelineBar.hoverX = mouse.x
                if (pressed)
                    seekbar.seekRequested(PlayerControlRules.timeAt(seekbar.timeline, timelineBar.hoverFraction))
            }
        }
        Rectangle {
            objectName: "seekTimeBubble"
            visible: timelineBar.hovering
            x: Math.max(0, Math.min(timelineBar.hoverX - 40, timelineBar.width - 80))
            y: -32
            width: bubbleText.implicitWidth + 16
            height: bubbleText.implicitHeight + 8
            radius: 4
            color: Qt.rgba(0, 0, 0, 0.8)
            Text {
                id: bubbleText
                anchors.centerIn: parent
                text: timelineBar.hovering ? PlayerControlRules.timestamp(PlayerControlRules.timeAt(seekbar.timeline, timelineBar.hoverFraction)) : ""
                color: "white"
                font.family: "monospace"
                font.pixelSize: 12
            }
        }
    }
    Item { implicitWidth: 12 }
    PlayerBarButton {
        objectName: "skipForwardButton"
        iconName: "fast-forward"
        iconSize: 20
        minimumSize: 32
        padding: 0
        toolTip: qsTr("Skip forward 10s")
        onClicked: seekbar.skipForwardRequested()
    }
    Item { implicitWidth: 8 }
    PlayerBarButton {
        objectName: "jumpToLiveButton"
        iconName: "skip-forward"
        iconSize: 20
        minimumSize: 32
        padding: 0
        toolTip: qsTr("Jump to live")
        onClicked: seekbar.jumpToLiveRequested()
    }
    Item { implicitWidth: 12; visible: liveBadge.visible }
    Rectangle {
        id: liveBadge
        objectName: "liveBadge"
        visible: seekbar.timeline.isLive
        readonly property color tint: seekbar.timeline.isDvr ? "orange" : Theme.success
        implicitWidth: badgeRow.implicitWidth + 16
        implicitHeight: badgeRow.implicitHeight + 8
        radius: 4
        color: Qt.rgba(0, 0, 0, 0.3)
        Row {
            id: badgeRow
            anchors.centerIn: parent
            spacing: 4
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: liveBadge.tint
            }
            Text {
                objectName: "liveBadgeText"
                anchors.verticalCenter: parent.verticalCenter
                text: seekbar.timeline.isDvr ? qsTr("DVR") : qsTr("Live")
                color: liveBadge.tint
                font.pixelSize: 12
            }
        }
    }
}
