import QtQuick
import QtQuick.Controls

// A sheet that slides up from the bottom edge.
Drawer {
    edge: Qt.BottomEdge
    width: parent ? parent.width : 0
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.4) }
    background: Rectangle {
        color: Theme.background
        radius: 14
        Rectangle { width: parent.width; height: parent.radius; anchors.bottom: parent.bottom; color: parent.color }
        Rectangle {
            width: 36
            height: 4
            radius: 2
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 8
            color: Theme.border
        }
    }
}
