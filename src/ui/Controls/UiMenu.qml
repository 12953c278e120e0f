import QtQuick
import QtQuick.Controls

// A drop-down menu in the popover colours. Fill it with UiMenuItem.
Menu {
    id: menu
    padding: 4
    implicitWidth: 200
    background: Rectangle {
        implicitWidth: 200
        radius: 10
        color: Theme.popover
        border.width: 1
        border.color: Theme.border
    }
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 100 } }
}
