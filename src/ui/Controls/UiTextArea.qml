import QtQuick
import QtQuick.Controls

// Multi-line input in its own scroll view; `lines` sets its visible height.
ScrollView {
    id: view
    property alias text: area.text
    property alias placeholderText: area.placeholderText
    property alias textArea: area
    property int lines: 10
    property string accessibleName: placeholderText

    implicitHeight: lines * 20 + 20
    clip: true

    background: Rectangle {
        radius: 8
        color: Theme.dark ? Qt.rgba(1, 1, 1, 0.045) : Theme.background
        border.width: area.activeFocus ? 2 : 1
        border.color: area.activeFocus ? Theme.ring : Theme.input
    }

    TextArea {
        id: area
        padding: 10
        font.pixelSize: 13
        font.family: "Noto Sans Mono CJK SC"
        color: Theme.foreground
        placeholderTextColor: Theme.mutedForeground
        selectionColor: Theme.primary
        selectedTextColor: Theme.primaryForeground
        selectByMouse: true
        wrapMode: TextEdit.WrapAnywhere
        background: null
        Accessible.name: view.accessibleName
    }
}
