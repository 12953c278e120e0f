import QtQuick
import QtQuick.Controls
import Quorvel.Controls
import Quorvel.Settings

// The user's guide aliases: which playlist channel names a guide channel
// goes by. Used from the next guide load on.
Page {
    id: page
    objectName: "epgMatchingPage"

    signal backRequested()

    background: Rectangle { color: Theme.background }

    EPGMappingSettings { id: mappingStore }

    header: Rectangle {
        implicitHeight: 64
        color: Theme.background
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.border }
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            UiButton {
                objectName: "backButton"
                variant: "ghost"
                iconName: "arrow-left"
                accessibleName: qsTr("Back")
                onClicked: page.backRequested()
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("EPG Channel Matching Settings")
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: Theme.foreground
                MouseArea { anchors.fill: parent; onClicked: page.backRequested() }
            }
        }
    }

    ListView {
        id: list
        anchors.fill: parent
        anchors.margins: 16
        clip: true
        spacing: 12
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // The header is a component of its own: it reaches the page's ids.
        // qmllint disable unqualified
        header: Column {
            width: list.width
            spacing: 12
            bottomPadding: 12

            Rectangle {
                width: parent.width
                height: guideColumn.implicitHeight + 32
                radius: 12
                color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.06)
                border.width: 1
                border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.25)
                Column {
                    id: guideColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 6
                    Row {
                        spacing: 8
                        UiIcon { name: "info"; color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
                        Label { text: qsTr("Configuration Guide"); font.weight: Font.DemiBold; color: Theme.foreground }
                    }
                    Label {
                        width: parent.width
                        wrapMode: Text.Wrap
                        color: Theme.foreground
                        text: "• " + qsTr("EPG Channel Name: Channel name in the EPG XML file (usually the standard name)")
                    }
                    Label {
                        width: parent.width
                        wrapMode: Text.Wrap
                        color: Theme.foreground
                        text: "• " + qsTr("M3U Channel Name: Actual channel name in your M3U playlist (may have multiple variants)")
                    }
                    Label {
                        width: parent.width
                        wrapMode: Text.Wrap
                        color: Theme.foreground
                        text: "• " + qsTr("Example: EPG shows \"Jade\", M3U may show \"HD Jade\", \"Jade 4K\", etc.")
                    }
                }
            }

            Item {
                width: parent.width
                height: 40
                Label {
                    objectName: "customMappingsHeading"
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Custom Mappings (") + mappingStore.customMappings.length + ")"
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                    color: Theme.foreground
                }
                UiButton {
                    objectName: "addMappingButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "plus"
                    text: qsTr("Add Mapping")
                    onClicked: editor.openForAdd()
                }
            }

            UiCard {
                visible: mappingStore.customMappings.length === 0
                width: parent.width
                height: 64
                Label {
                    anchors.centerIn: parent
                    text: qsTr("No custom mappings")
                    color: Theme.mutedForeground
                }
            }

            Column {
                width: parent.width
                spacing: 12
                Repeater {
                    model: mappingStore.customMappings
                    delegate: MappingCard {
                        required property var modelData
                        width: parent.width
                        epgName: modelData.epgName
                        m3uNames: modelData.m3uNames
                        isCustom: true
                        onEditRequested: editor.openForEdit(modelData.epgName, modelData.m3uNames)
                        onDeleteRequested: {
                            deleteDialog.key = modelData.epgName
                            deleteDialog.open()
                        }
                    }
                }
            }

            Label {
                topPadding: 12
                text: qsTr("Built-in Mappings (") + mappingStore.builtInMappings.length + ")"
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: Theme.foreground
            }
        }
        // qmllint enable unqualified

        model: mappingStore.builtInMappings
        // qmllint disable unqualified
        delegate: MappingCard {
            required property var modelData
            width: ListView.view.width
            epgName: modelData.epgName
            m3uNames: modelData.m3uNames
            isCustom: false
        }
        // qmllint enable unqualified
    }

    AddEditMappingDialog {
        id: editor
        mappings: mappingStore
        onSubmitted: (result) => {
            if (editor.editing) {
                mappingStore.edit(editor.originalName, result.epgName, result.m3uNames)
                Toasts.success(qsTr("Updated successfully"))
            } else {
                mappingStore.add(result.epgName, result.m3uNames)
                Toasts.success(qsTr("Added successfully"))
            }
        }
    }

    UiDialog {
        id: deleteDialog
        objectName: "deleteMappingDialog"
        property string key
        title: qsTr("Confirm Delete")
        Label {
            width: parent ? parent.width : implicitWidth
            text: qsTr("Are you sure you want to delete mapping \"%1\"?").arg(deleteDialog.key)
            wrapMode: Text.Wrap
            color: Theme.foreground
        }
        footerContent: [
            UiButton { variant: "outline"; text: qsTr("Cancel"); onClicked: deleteDialog.close() },
            UiButton {
                objectName: "deleteMappingConfirm"
                text: qsTr("Delete")
                onClicked: {
                    deleteDialog.close()
                    mappingStore.remove(deleteDialog.key)
                    Toasts.success(qsTr("Deleted successfully"))
                }
            }
        ]
    }
}
