import QtQuick
import QtQuick.Controls

Slider {
    id: control
    property string accessibleName
    property color trackColor: Theme.muted
    property color fillColor: Theme.primary
    Accessible.name: accessibleName

    background: Rectangle {
        x: control.leftPadding
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: control.availableWidth
        height: 4
        radius: 2
        color: control.trackColor
        Rectangle {
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: control.fillColor
        }
    }
    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: 14
        height: 14
        radius: 7
        color: Theme.background
        border.width: control.visualFocus ? 3 : 2
        border.color: control.visualFocus ? Theme.ring : control.fillColor
    }
}
