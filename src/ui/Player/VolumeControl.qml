import QtQuick
import Quorvel.Player

// Mute button with a level slider that unfolds while the pointer is on the
// control. It reports when the user starts and stops working it, so the
// view keeps its bars while the pointer may wander off during a drag.
Row {
    id: control
    objectName: "volumeControl"

    property real volume: 1
    property bool muted: false

    signal volumeRequested(real volume)
    signal muteToggleRequested()
    signal inUseReported(bool inUse)

    property bool hovered: false
    property bool dragging: false
    readonly property bool unfolded: hovered || dragging
    readonly property real shownLevel: muted ? 0 : volume

    spacing: 8

    HoverHandler {
        onHoveredChanged: {
            if (hovered)
                control.hovered = true
            else if (!control.dragging)
                control.hovered = false
        }
    }

    PlayerBarButton {
        objectName: "muteButton"
        readonly property int level: PlayerControlRules.volumeIcon(control.volume, control.muted)
        anchors.verticalCenter: parent.verticalCenter
        iconName: level === PlayerControlRules.VolumeOff ? "volume-x" : level === PlayerControlRules.VolumeMute ? "volume" : level === PlayerControlRules.VolumeDown ? "volume-1" : "volume-2"
        iconSize: 20
        minimumSize: 32
        padding: 0
        onClicked: control.muteToggleRequested()
    }
    Item {
        id: sliderArea
        objectName: "volumeSliderArea"
        anchors.verticalCenter: parent.verticalCenter
        width: control.unfolded ? 100 : 0
        height: control.unfolded ? 32 : 0
        // The knob overhangs the ends; only cut it while folding.
        clip: width < 100
        Behavior on width { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
        Behavior on height { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }

        Item {
            id: sliderBox
            objectName: "volumeSlider"
            visible: sliderArea.width > 0
            anchors.verticalCenter: parent.verticalCenter
            width: 100
            height: 20

            function volumeAt(x) {
                return Math.max(0, Math.min(1, Math.max(0, Math.min(x, width)) / width))
            }

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 4
                color: Qt.rgba(1, 1, 1, 0.3)
            }
            Rectangle {
                objectName: "volumeLevel"
                anchors.verticalCenter: parent.verticalCenter
                width: control.shownLevel * 100
                height: 4
                color: "white"
            }
            Rectangle {
                x: knob.x - 1
                y: knob.y
                width: knob.width + 2
                height: knob.height + 2
                radius: height / 2
                color: Qt.rgba(0, 0, 0, 0.3)
            }
            Rectangle {
                id: knob
                objectName: "volumeKnob"
                x: control.shownLevel * 100 - 6
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                radius: 6
                color: "white"
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                property real pressX: 0
                onPressed: (mouse) => {
                    pressX = mouse.x
                    control.inUseReported(true)
                    control.volumeRequested(sliderBox.volumeAt(mouse.x))
                    control.inUseReported(false)
                }
                onPositionChanged: (mouse) => {
                    if (!pressed)
                        return
                    if (!control.dragging && Math.abs(mouse.x - pressX) >= Qt.styleHints.startDragDistance) {
                        control.dragging = true
                        control.inUseReported(true)
                    }
                    if (control.dragging)
                        control.volumeRequested(sliderBox.volumeAt(mouse.x))
                }
                onReleased: finishDrag()
                onCanceled: finishDrag()
                function finishDrag() {
                    if (!control.dragging)
                        return
                    control.dragging = false
                    control.hovered = false
                    control.inUseReported(false)
                }
            }
        }
    }
    // The gap after the slider.
    Item { width: 0; height: 1 }
}
