import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Dialogs
import Quorvel.Controls
import Quorvel.Home

// Create a source of one kind ("local", "url", "text"), or edit one.
UiDialog {
    id: dialog
    objectName: "createSourceDialog"

    // Set before open(): the kind, and for editing the source's row in `sources`.
    property alias kind: form.kind
    property var sources: null
    property int editRow: -1

    signal stored(string name, bool edited)

    title: form.title
    preferredWidth: 600
    closePolicy: form.submitting ? Popup.NoAutoClose : Popup.CloseOnEscape
    width: Math.min(600 + leftPadding + rightPadding, (parent ? parent.width : 700) - 48)

    onAboutToShow: {
        if (editRow >= 0)
            form.beginEdit(sources, editRow)
        else
            form.beginCreate()
        nameField.forceActiveFocus()
    }

    SourceForm {
        id: form
        onFinished: (name) => {
            dialog.stored(name, form.editing)
            dialog.close()
        }
    }

    Flickable {
        id: body
        implicitWidth: 600
        implicitHeight: Math.min(content.implicitHeight, (dialog.parent ? dialog.parent.height : 800) * 0.7)
        width: parent ? parent.width : 600
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: body.width - 4
            spacing: 8

            FieldLabel { text: qsTr("Source Name") }
            UiTextField {
                id: nameField
                objectName: "nameField"
                Layout.fillWidth: true
                placeholderText: qsTr("e.g., IPTV Live Source")
                accessibleName: qsTr("Source Name")
                text: form.name
                onTextEdited: form.name = text
            }

            // Kind "local": file chooser
            UiButton {
                objectName: "selectFileButton"
                visible: form.kind === "local"
                Layout.topMargin: 8
                variant: "outline"
                iconName: "folder-open"
                text: qsTr("Select Local File")
                onClicked: fileChooser.open()
            }
            FileDialog {
                id: fileChooser
                title: qsTr("Select Local File")
                nameFilters: [qsTr("M3U playlists (*.m3u *.m3u8 *.txt)")]
                onAccepted: form.setPickedUrl(selectedFile)
            }
            Rectangle {
                visible: form.kind === "local" && form.pickedPath.length > 0
                Layout.fillWidth: true
                implicitHeight: 40
                radius: 8
                color: Theme.muted
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 8
                    UiIcon { name: "file"; color: Theme.mutedForeground }
                    Label {
                        objectName: "pickedFileName"
                        Layout.fillWidth: true
                        text: form.pickedFileName
                        elide: Text.ElideMiddle
                        color: Theme.foreground
                        font.pixelSize: 13
                    }
                }
            }

            // Kind "url": address
            FieldLabel {
                objectName: "urlFieldLabel"
                visible: form.kind === "url"
                text: qsTr("Playlist address")
                Layout.topMargin: 8
            }
            UiTextField {
                objectName: "urlField"
                visible: form.kind === "url"
                Layout.fillWidth: true
                placeholderText: "https://example.com/playlist.m3u"
                accessibleName: qsTr("Playlist address")
                text: form.address
                onTextEdited: form.address = text
            }

            // Kind "text": pasted playlist
            FieldLabel { visible: form.kind === "text"; text: qsTr("M3U Text Content"); Layout.topMargin: 8 }
            UiTextArea {
                objectName: "textArea"
                visible: form.kind === "text"
                Layout.fillWidth: true
                lines: 10
                placeholderText: qsTr("Paste M3U text content")
                text: form.text
                textArea.onTextChanged: if (textArea.text !== form.text) form.text = textArea.text
            }

            FieldLabel { text: qsTr("User-Agent (Optional)"); Layout.topMargin: 8 }
            UiTextField {
                objectName: "userAgentField"
                Layout.fillWidth: true
                placeholderText: qsTr("Custom User-Agent")
                accessibleName: qsTr("User-Agent (Optional)")
                text: form.userAgent
                onTextEdited: form.userAgent = text
            }

            FieldLabel { text: qsTr("EPG Data Source URL (Optional)"); Layout.topMargin: 8 }
            UiTextField {
                objectName: "epgUrlField"
                Layout.fillWidth: true
                placeholderText: "https://example.com/epg.xml"
                accessibleName: qsTr("EPG Data Source URL (Optional)")
                text: form.epgUrl
                onTextEdited: form.epgUrl = text
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                FieldLabel { text: qsTr("Custom Headers (Optional)"); Layout.fillWidth: true }
                UiButton {
                    objectName: "addHeaderButton"
                    variant: "outline"
                    compact: true
                    iconName: "plus"
                    text: qsTr("Add")
                    onClicked: form.addHeaderRow()
                }
            }
            Rectangle {
                visible: headerRepeater.count === 0
                Layout.fillWidth: true
                implicitHeight: 44
                radius: 8
                color: Theme.muted
                Label {
                    anchors.centerIn: parent
                    text: qsTr("No custom headers")
                    color: Theme.mutedForeground
                    font.pixelSize: 13
                }
            }
            Repeater {
                id: headerRepeater
                model: form.headerRows
                // Ids of this document inside a component: qmllint 6.4 cannot tie a
                // component to its document (pragma ComponentBehavior comes with Qt 6.5).
                // qmllint disable unqualified
                delegate: RowLayout {
                    id: headerRow
                    required property int index
                    required property string headerName
                    required property string headerValue
                    Layout.fillWidth: true
                    spacing: 8
                    UiTextField {
                        objectName: "headerNameField"
                        Layout.fillWidth: true
                        placeholderText: qsTr("Header Name")
                        text: headerRow.headerName
                        onTextEdited: form.headerRows.setName(headerRow.index, text)
                    }
                    UiTextField {
                        objectName: "headerValueField"
                        Layout.fillWidth: true
                        placeholderText: qsTr("Header Value")
                        text: headerRow.headerValue
                        onTextEdited: form.headerRows.setValue(headerRow.index, text)
                    }
                    UiButton {
                        objectName: "removeHeaderButton"
                        variant: "ghost"
                        iconName: "trash-2"
                        ink: Theme.destructive
                        accessibleName: qsTr("Remove header")
                        onClicked: form.headerRows.removeRow(headerRow.index)
                    }
                }
                // qmllint enable unqualified
            }

            Rectangle {
                objectName: "errorBox"
                visible: form.error.length > 0
                Layout.fillWidth: true
                Layout.topMargin: 8
                implicitHeight: errorRow.implicitHeight + 20
                radius: 8
                color: Qt.rgba(Theme.destructive.r, Theme.destructive.g, Theme.destructive.b, 0.08)
                border.width: 1
                border.color: Qt.rgba(Theme.destructive.r, Theme.destructive.g, Theme.destructive.b, 0.3)
                RowLayout {
                    id: errorRow
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 8
                    UiIcon { name: "circle-alert"; color: Theme.destructive; Layout.alignment: Qt.AlignTop }
                    Label {
                        objectName: "errorText"
                        Layout.fillWidth: true
                        text: form.error
                        color: Theme.destructive
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        Accessible.role: Accessible.AlertMessage
                    }
                }
            }
        }
    }

    footerContent: [
        UiButton {
            objectName: "cancelButton"
            variant: "outline"
            text: qsTr("Cancel")
            enabled: !form.submitting
            onClicked: dialog.close()
        },
        UiButton {
            objectName: "submitButton"
            text: form.editing ? qsTr("Save") : qsTr("Create")
            accessibleName: text
            busy: form.submitting
            enabled: !form.submitting
            implicitWidth: Math.max(88, implicitContentWidth + 28)
            onClicked: form.submit()
        }
    ]

    component FieldLabel: Label {
        font.pixelSize: 14
        font.weight: Font.Medium
        color: Theme.foreground
    }
}
