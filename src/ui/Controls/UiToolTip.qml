import QtQuick
import QtQuick.Controls

// Tooltip in the popover colours, after the standard half-second delay.
ToolTip {
    id: tip
    delay: 500
    timeout: -1
    padding: 8
    contentItem: Text {
        text: tip.text
        font.pixelSize: 12
        color: Theme.primaryForeground
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        radius: 6
        color: Theme.primary
    }
}
