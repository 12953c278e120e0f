import QtQuick

// Black cover with the shimmering program name, shown while a stream starts.
Rectangle {
    id: overlay
    objectName: "playerLoadingOverlay"
    color: "black"
    Accessible.role: Accessible.ProgressBar
    Accessible.name: qsTr("Loading")

    Text {
        id: title
        text: "Quorvel Player"
        font.family: Theme.fontFamily
        font.pixelSize: 48
        font.bold: true
        font.letterSpacing: 2
        color: "white"
        visible: false
        layer.enabled: true
    }

    Shimmer {
        anchors.centerIn: parent
        width: title.implicitWidth
        height: title.implicitHeight
        source: title
    }
}
