import QtQuick
import QtQuick.Controls
import Quorvel.Controls

// An icon button of the player bars: white 24-pixel icon, 40 by 40 at least.
AbstractButton {
    id: button
    property string iconName
    property color iconColor: "white"
    property bool iconFilled: false
    property int iconSize: 24
    property int minimumSize: 40
    property string toolTip

    implicitWidth: Math.max(minimumSize, contentItem.implicitWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(minimumSize, contentItem.implicitHeight + topPadding + bottomPadding)
    padding: 8
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    Accessible.role: Accessible.Button
    Accessible.name: toolTip
    Accessible.onPressAction: button.clicked()

    HoverHandler { cursorShape: Qt.PointingHandCursor }

    background: Rectangle {
        radius: 6
        color: button.down ? Qt.rgba(1, 1, 1, 0.2) : button.hovered ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
    }
    contentItem: Item {
        implicitWidth: button.iconSize
        implicitHeight: button.iconSize
        UiIcon {
            anchors.centerIn: parent
            name: button.iconName
            color: button.iconColor
            size: button.iconSize
            filled: button.iconFilled
        }
    }

    PlayerToolTip {
        visible: button.hovered && button.toolTip.length > 0
        text: button.toolTip
    }
}
