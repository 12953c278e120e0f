import QtQuick
import QtQuick.Controls

// A side sheet over the current page.
Drawer {
    id: drawer
    edge: Qt.LeftEdge
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.4) }
    background: Rectangle {
        color: Theme.background
        Rectangle {
            width: 1
            height: parent.height
            anchors.right: drawer.edge === Qt.LeftEdge ? parent.right : undefined
            anchors.left: drawer.edge === Qt.RightEdge ? parent.left : undefined
            color: Theme.border
        }
    }
}
