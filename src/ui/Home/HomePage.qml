import QtQuick
import QtQuick.Controls
import Quorvel.Controls

Page {
    id: page
    objectName: "homePage"
    background: Rectangle { color: Theme.background }

    Label {
        anchors.centerIn: parent
        text: qsTr("Quorvel Player")
        color: Theme.mutedForeground
        font.pixelSize: 24
    }
}
