import QtQuick
import QtQuick.Controls

// The player bars' tooltip: small white text on black, after half a second.
ToolTip {
    id: tip
    delay: 500
    timeout: -1
    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4
    contentItem: Text {
        text: tip.text
        font.pixelSize: 12
        color: "white"
    }
    background: Rectangle {
        radius: 4
        color: Qt.rgba(0, 0, 0, 0.8)
    }
}
