import QtQuick
import QtQuick.Controls

// One-line input with placeholder and visible focus.
TextField {
    id: field
    property string accessibleName: placeholderText

    implicitHeight: 36
    leftPadding: 12
    rightPadding: 12
    font.pixelSize: 14
    color: Theme.foreground
    placeholderTextColor: Theme.mutedForeground
    selectionColor: Theme.primary
    selectedTextColor: Theme.primaryForeground
    selectByMouse: true
    Accessible.name: accessibleName

    background: Rectangle {
        radius: 8
        color: Theme.dark ? Qt.rgba(1, 1, 1, 0.045) : Theme.background
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Theme.ring : Theme.input
    }
}
