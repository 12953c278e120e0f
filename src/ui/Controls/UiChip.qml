import QtQuick

// A small label in its colour on a 10 % tint of it, with a 30 % border.
Rectangle {
    id: chip
    property alias text: label.text
    property color tone: Theme.mutedForeground
    property string iconName

    implicitHeight: 20
    implicitWidth: content.implicitWidth + 12
    radius: 6
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.10)
    border.width: 1
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.30)
    Accessible.role: Accessible.StaticText
    Accessible.name: label.text

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 4
        UiIcon {
            visible: chip.iconName.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: chip.iconName
            size: 12
            color: chip.tone
        }
        Text {
            id: label
            visible: text.length > 0
            anchors.verticalCenter: parent.verticalCenter
            color: chip.tone
            font.pixelSize: 11
            font.weight: Font.Medium
        }
    }
}
