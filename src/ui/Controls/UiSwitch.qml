import QtQuick
import QtQuick.Controls

Switch {
    id: control
    property string accessibleName: text
    Accessible.name: accessibleName
    spacing: 10

    indicator: Rectangle {
        implicitWidth: 36
        implicitHeight: 20
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: 10
        color: control.checked ? Theme.primary : Theme.input
        border.width: control.visualFocus ? 2 : 0
        border.color: Theme.ring
        Rectangle {
            width: 16
            height: 16
            radius: 8
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: Theme.background
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }
    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        color: Theme.foreground
        font.pixelSize: 14
        verticalAlignment: Text.AlignVCenter
    }
}
