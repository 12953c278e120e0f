import QtQuick
import QtQuick.Controls
import Quorvel.Controls
import Quorvel.Settings

// The global guide: a guide address loaded for every source after the
// source's own, with its user agent and request headers.
Item {
    id: section
    objectName: "globalEPGSection"

    property bool isSaving: false
    property string successMessage
    property string errorMessage

    GlobalEPGSettings { id: store }

    Component.onCompleted: {
        const stored = store.load()
        urlField.text = stored.url
        userAgentField.text = stored.userAgent
        headersField.text = stored.headers
    }

    function save() {
        isSaving = true
        successMessage = ""
        errorMessage = ""
        const error = store.save(urlField.text, userAgentField.text, headersField.text)
        isSaving = false
        if (error.length > 0) {
            errorMessage = qsTr("Failed to save settings") + ": " + error
            return
        }
        successMessage = qsTr("Settings saved successfully")
        messageTimer.restart()
    }

    function reset() {
        store.reset()
        urlField.text = ""
        userAgentField.text = ""
        headersField.text = ""
        errorMessage = ""
        successMessage = qsTr("Settings reset successfully")
        messageTimer.restart()
    }

    Timer { id: messageTimer; interval: 3000; onTriggered: section.successMessage = "" }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        Column {
            width: parent.width
            spacing: 16

            Label {
                text: qsTr("Global Settings")
                font.pixelSize: 24
                font.weight: Font.Bold
                color: Theme.foreground
            }
            Label {
                width: parent.width
                text: qsTr("Configure global EPG data source and HTTP request settings. These apply to EPG requests, M3U source fetching, and media playback.")
                wrapMode: Text.Wrap
                color: Theme.mutedForeground
            }
            Row {
                spacing: 8
                UiButton {
                    objectName: "globalEpgSave"
                    text: section.isSaving ? "" : qsTr("Save")
                    busy: section.isSaving
                    enabled: !section.isSaving
                    onClicked: section.save()
                }
                UiButton {
                    objectName: "globalEpgReset"
                    variant: "outline"
                    text: qsTr("Reset")
                    enabled: !section.isSaving
                    onClicked: resetDialog.open()
                }
            }

            UiCard {
                visible: section.successMessage.length > 0
                width: parent.width
                height: 48
                color: Qt.rgba(0.13, 0.77, 0.37, 0.08)
                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    UiIcon { name: "circle-check"; color: "#22C55E"; anchors.verticalCenter: parent.verticalCenter }
                    Label { objectName: "globalEpgSuccess"; text: section.successMessage; color: Theme.foreground }
                }
            }
            UiCard {
                visible: section.errorMessage.length > 0
                width: parent.width
                height: errorText.implicitHeight + 28
                color: Qt.rgba(0.94, 0.27, 0.27, 0.08)
                UiIcon {
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: "circle-alert"
                    color: "#EF4444"
                }
                Label {
                    id: errorText
                    objectName: "globalEpgError"
                    x: 40
                    width: parent.width - 56
                    anchors.verticalCenter: parent.verticalCenter
                    text: section.errorMessage
                    wrapMode: Text.Wrap
                    color: Theme.foreground
                }
            }

            UiCard {
                width: parent.width
                height: sourceColumn.implicitHeight + 32
                Column {
                    id: sourceColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 8
                    Row {
                        spacing: 8
                        UiIcon { name: "antenna"; anchors.verticalCenter: parent.verticalCenter }
                        Label { text: qsTr("EPG Data Source"); font.pixelSize: 16; font.weight: Font.DemiBold; color: Theme.foreground }
                    }
                    Row {
                        spacing: 6
                        UiIcon { name: "link"; size: 14; anchors.verticalCenter: parent.verticalCenter }
                        Label { text: "EPG URL"; color: Theme.foreground }
                    }
                    UiTextField {
                        id: urlField
                        objectName: "globalEpgUrlField"
                        width: parent.width
                        placeholderText: "https://example.com/guide.xml.gz"
                    }
                    Label {
                        text: qsTr("Global EPG XML data source URL (optional)")
                        font.pixelSize: 12
                        color: Theme.mutedForeground
                    }
                }
            }

            UiCard {
                width: parent.width
                height: requestColumn.implicitHeight + 32
                Column {
                    id: requestColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 8
                    Label { text: qsTr("HTTP Request Settings"); font.pixelSize: 16; font.weight: Font.DemiBold; color: Theme.foreground }
                    Label {
                        width: parent.width
                        text: qsTr("Applied to all network requests: EPG, M3U sources, and media streams")
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        color: Theme.mutedForeground
                    }
                    Label { text: "User-Agent"; color: Theme.foreground }
                    UiTextField {
                        id: userAgentField
                        objectName: "globalEpgUserAgentField"
                        width: parent.width
                        placeholderText: "Mozilla/5.0..."
                    }
                    Label {
                        text: qsTr("Custom User-Agent for all HTTP requests (optional)")
                        font.pixelSize: 12
                        color: Theme.mutedForeground
                    }
                }
            }

            UiCard {
                width: parent.width
                height: headersColumn.implicitHeight + 32
                Column {
                    id: headersColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 8
                    Label { text: qsTr("Custom Headers (Optional)"); font.pixelSize: 16; font.weight: Font.DemiBold; color: Theme.foreground }
                    UiTextArea {
                        id: headersField
                        objectName: "globalEpgHeadersField"
                        width: parent.width
                        lines: 5
                        placeholderText: "Header-Name: value\nAnother-Header: value"
                    }
                    Label {
                        text: qsTr("One header per line, format: Header-Name: value")
                        font.pixelSize: 12
                        color: Theme.mutedForeground
                    }
                }
            }
        }
    }

    // The confirmation is drawn over the section rather than as a popup of
    // its own: the section already lives in the settings popup.
    Item {
        id: resetDialog
        objectName: "globalEpgResetDialog"
        anchors.fill: parent
        visible: false
        function open() { visible = true }
        function close() { visible = false }

        Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.3); radius: 8 }
        MouseArea { anchors.fill: parent } // keeps clicks off the fields below
        UiCard {
            anchors.centerIn: parent
            width: Math.min(420, parent.width - 48)
            height: confirmColumn.implicitHeight + 48
            Column {
                id: confirmColumn
                x: 24
                y: 24
                width: parent.width - 48
                spacing: 16
                Label {
                    text: qsTr("Confirm Reset")
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                    color: Theme.foreground
                }
                Label {
                    width: parent.width
                    text: qsTr("Are you sure you want to reset all global EPG settings to default?")
                    wrapMode: Text.Wrap
                    color: Theme.foreground
                }
                Row {
                    anchors.right: parent.right
                    spacing: 8
                    UiButton { variant: "outline"; text: qsTr("Cancel"); onClicked: resetDialog.close() }
                    UiButton {
                        objectName: "globalEpgResetConfirm"
                        text: qsTr("Reset")
                        onClicked: {
                            resetDialog.close()
                            section.reset()
                        }
                    }
                }
            }
        }
    }
}
