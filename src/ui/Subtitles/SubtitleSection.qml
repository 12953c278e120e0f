import QtQuick
import Quorvel.Controls

// A titled group of the settings panel: a coloured bar, the title, and a
// rounded box with the controls.
Column {
    id: section
    property string title
    property color barColor: "#3B82F6"
    default property alias content: box.data

    spacing: 12

    Row {
        spacing: 8
        Rectangle { width: 4; height: 16; radius: 2; color: section.barColor; anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: section.title
            color: Theme.foreground
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
    }
    Rectangle {
        width: section.width
        height: box.implicitHeight + 32
        radius: 12
        color: Theme.dark ? Qt.rgba(1, 1, 1, 0.04) : Qt.rgba(0, 0, 0, 0.03)
        border.color: Theme.border
        Column {
            id: box
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 16
        }
    }
}
