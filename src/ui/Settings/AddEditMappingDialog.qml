import QtQuick
import QtQuick.Controls
import Quorvel.Controls
import Quorvel.Settings

// Adds an alias entry, or edits one when opened with its names.
UiDialog {
    id: dialog
    objectName: "addEditMappingDialog"

    required property EPGMappingSettings mappings
    property bool editing: false
    property string originalName

    // The checked fields: { epgName, m3uNames }.
    signal submitted(var result)

    preferredWidth: 500
    title: editing ? qsTr("Edit Mapping") : qsTr("Add Mapping")

    function openForAdd() {
        editing = false
        originalName = ""
        epgField.text = ""
        namesField.text = ""
        open()
    }

    function openForEdit(epgName, m3uNames) {
        editing = true
        originalName = epgName
        epgField.text = epgName
        namesField.text = m3uNames.join(", ")
        open()
    }

    // Qt 6.4's qmllint reads the returned map's keys as properties of QVariantMap.
    // qmllint disable
    function submit() {
        const result = dialog.mappings.parseSubmission(epgField.text, namesField.text)
        if (result["error"] === "incomplete") {
            Toasts.error(qsTr("Please fill in complete information"))
            return
        }
        if (result["error"] === "noNames") {
            Toasts.error(qsTr("Please add at least one M3U channel name"))
            return
        }
        close()
        submitted(result)
    }
    // qmllint enable

    Column {
        width: parent ? parent.width : implicitWidth
        spacing: 8
        Label { text: qsTr("EPG Channel Name"); color: Theme.foreground }
        UiTextField {
            id: epgField
            objectName: "mappingEpgNameField"
            width: parent.width
            placeholderText: qsTr("e.g., Jade")
        }
        Item { width: 1; height: 4 }
        Label { text: qsTr("M3U Channel Names (comma separated)"); color: Theme.foreground }
        UiTextArea {
            id: namesField
            objectName: "mappingNamesField"
            width: parent.width
            lines: 3
            placeholderText: qsTr("e.g., HD Jade, Jade 4K, TVB Jade")
        }
        Label {
            width: parent.width
            text: qsTr("Tip: You can enter multiple M3U channel name variants, separated by commas")
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Theme.mutedForeground
        }
    }

    footerContent: [
        UiButton { variant: "outline"; text: qsTr("Cancel"); onClicked: dialog.close() },
        UiButton {
            objectName: "mappingSubmit"
            text: dialog.editing ? qsTr("Save") : qsTr("Add")
            onClicked: dialog.submit()
        }
    ]
}
