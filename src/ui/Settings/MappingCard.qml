import QtQuick
import QtQuick.Controls
import Quorvel.Controls

// One alias entry: the guide's channel name and the playlist names that
// mean it. Custom entries can be edited and deleted; built-in ones are tagged.
UiCard {
    id: card
    objectName: "mappingCard"

    property string epgName
    property var m3uNames: []
    property bool isCustom: false

    signal editRequested()
    signal deleteRequested()

    height: content.implicitHeight + 24

    Column {
        id: content
        x: 16
        y: 12
        width: parent.width - 32 - actions.width
        spacing: 8
        Text {
            width: parent.width
            textFormat: Text.StyledText
            text: qsTr("EPG Channel: ") + "<b>" + card.epgName.replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</b>"
            elide: Text.ElideRight
            font.pixelSize: 14
            color: Theme.foreground
        }
        Flow {
            width: parent.width
            spacing: 6
            Text {
                text: qsTr("M3U Channel: ")
                font.pixelSize: 13
                color: Theme.mutedForeground
            }
            Repeater {
                model: card.m3uNames
                // qmllint disable unqualified
                delegate: UiChip {
                    required property string modelData
                    text: modelData
                    tone: Theme.primary
                }
                // qmllint enable unqualified
            }
        }
    }

    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        UiButton {
            visible: card.isCustom
            objectName: "mappingEdit"
            variant: "ghost"
            compact: true
            iconName: "square-pen"
            accessibleName: qsTr("Edit Mapping")
            onClicked: card.editRequested()
        }
        UiButton {
            visible: card.isCustom
            objectName: "mappingDelete"
            variant: "ghost"
            compact: true
            iconName: "trash-2"
            ink: Theme.destructive
            accessibleName: qsTr("Delete")
            onClicked: card.deleteRequested()
        }
        UiChip {
            visible: !card.isCustom
            text: qsTr("Built-in")
        }
    }
}
