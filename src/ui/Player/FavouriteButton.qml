import QtQuick
import Quorvel.Controls

// The star of a channel row: filled for a favourite, faint until hovered
// otherwise, so every row can be starred with one click.
Item {
    id: star
    objectName: "favouriteButton"
    property bool favourite: false
    property bool rowHovered: false
    signal toggled()

    width: 28
    height: 28
    Accessible.role: Accessible.Button
    Accessible.name: favourite ? qsTr("Remove from Favourites") : qsTr("Add to Favourites")
    Accessible.checkable: true
    Accessible.checked: favourite
    Accessible.onPressAction: toggled()

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: pointer.containsMouse ? Theme.accent : "transparent"
    }
    UiIcon {
        anchors.centerIn: parent
        name: "star"
        size: 16
        filled: star.favourite
        color: star.favourite ? "#f59e0b" : Theme.mutedForeground
        opacity: star.favourite || star.rowHovered || pointer.containsMouse ? 1 : 0.35
    }
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: star.toggled()
    }
}
