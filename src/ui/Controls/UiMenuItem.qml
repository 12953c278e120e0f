import QtQuick
import QtQuick.Controls

// A menu entry with an optional icon and a check mark for the current choice.
MenuItem {
    id: item
    property string iconName
    property bool current: false

    implicitHeight: 34
    leftPadding: 10
    rightPadding: 10
    // Wide enough for the whole text, whatever the language: the menu takes its widest item.
    implicitWidth: leftPadding + rightPadding + (iconName.length > 0 ? 26 : 0) + Math.ceil(labelMetrics.advanceWidth) + 1 + 26
    Accessible.role: Accessible.MenuItem
    Accessible.name: text
    Accessible.checked: current
    // Screen readers choose an entry through this, as a click would.
    Accessible.onPressAction: item.triggered()

    HoverHandler { cursorShape: Qt.PointingHandCursor }
    TextMetrics {
        id: labelMetrics
        font.pixelSize: 14
        text: item.text
    }

    contentItem: Row {
        spacing: 10
        UiIcon {
            visible: item.iconName.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: item.iconName
            color: Theme.popoverForeground
        }
        Text {
            objectName: "menuItemLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: item.availableWidth - (item.iconName.length > 0 ? 26 : 0) - 26
            text: item.text
            color: Theme.popoverForeground
            font.pixelSize: 14
            elide: Text.ElideRight
        }
        UiIcon {
            objectName: "checkMark"
            anchors.verticalCenter: parent.verticalCenter
            name: "check"
            visible: item.current
            color: Theme.popoverForeground
        }
    }
    background: Rectangle {
        radius: 6
        color: item.highlighted || item.hovered ? Theme.accent : "transparent"
    }
}
