import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Quorvel.Controls
import Quorvel.Providers
import Quorvel.Subtitles

// The subtitle style while watching: every change goes to the shared style
// at once, so the subtitles on the video follow; the style is stored shortly
// after the last change.
Rectangle {
    id: panel
    objectName: "subtitleSettingsPanel"

    readonly property var fonts: SubtitleStyleProvider.allAvailableFonts
    property int pendingImport: 0
    property int pendingSelection: 0

    implicitWidth: 400
    color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.5)

    // The import button's work once a file is chosen (a path or file URL).
    function importFrom(file) {
        panel.pendingImport = SubtitleStyleProvider.importFontFile(file, panel)
    }

    function chooseFont(index) {
        const name = panel.fonts[index].font_family
        let id = null
        for (const row of SubtitleStyleProvider.customFonts) {
            if (row.font_family === name) {
                id = row.id
                break
            }
        }
        panel.pendingSelection = SubtitleStyleProvider.selectFontFor(name, id)
    }

    function showMessage(text, ok) {
        messageBar.text = text
        messageBar.ok = ok
        messageBar.visible = true
        messageTimer.restart()
    }

    Connections {
        target: SubtitleStyleProvider
        function onImportFinished(token, ok, error) {
            if (token !== panel.pendingImport || !panel.visible)
                return
            panel.pendingImport = 0
            if (ok) {
                panel.showMessage(qsTr("Font imported successfully"), true)
            } else {
                const message = SubtitleStyleProvider.errorMessage
                panel.showMessage(message !== null && message !== undefined ? message
                                                                             : "Failed to import font: " + error, false)
            }
        }
    }

    FileDialog {
        id: fileDialog
        objectName: "fontFileDialog"
        title: "Select Font File"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Font files (*.ttf *.otf *.ttc *.TTF *.OTF *.TTC)"]
        onAccepted: panel.importFrom(fileDialog.selectedFile)
    }

    Rectangle {
        width: 1
        height: parent.height
        color: Theme.border
    }

    // Header
    Rectangle {
        id: header
        width: parent.width
        height: 72
        color: "transparent"
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.border }
        Row {
            anchors { left: parent.left; leftMargin: 24; verticalCenter: parent.verticalCenter }
            spacing: 12
            Rectangle {
                width: 32
                height: 32
                radius: 8
                color: Qt.rgba(0.23, 0.51, 0.96, 0.15)
                UiIcon { anchors.centerIn: parent; name: "subtitles"; color: "#3B82F6"; size: 20 }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Subtitle Settings")
                color: Theme.foreground
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
        }
        UiButton {
            objectName: "resetButton"
            anchors { right: parent.right; rightMargin: 24; verticalCenter: parent.verticalCenter }
            variant: "outline"
            compact: true
            iconName: "rotate-ccw"
            text: qsTr("Reset Default")
            onClicked: SubtitleStyleProvider.resetToDefault()
        }
    }

    Flickable {
        id: body
        objectName: "subtitleSettingsBody"
        anchors { top: header.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
        contentHeight: bodyColumn.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: bodyColumn
            x: 24
            y: 24
            width: body.width - 48
            spacing: 32

            SubtitleSection {
                width: parent.width
                title: qsTr("Font Settings")
                barColor: "#3B82F6"

                Column {
                    width: parent.width
                    spacing: 6
                    Item {
                        width: parent.width
                        height: importButton.height
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Font Family")
                            color: Theme.foreground
                            font.pixelSize: 13
                        }
                        UiButton {
                            id: importButton
                            objectName: "importFontButton"
                            anchors.right: parent.right
                            variant: "outline"
                            compact: true
                            iconName: "upload"
                            text: qsTr("Import Font")
                            onClicked: fileDialog.open()
                        }
                    }
                    ComboBox {
                        id: fontSelect
                        objectName: "fontSelect"
                        width: parent.width
                        implicitHeight: 36
                        model: panel.fonts
                        textRole: "font_family"
                        currentIndex: {
                            for (let i = 0; i < panel.fonts.length; ++i)
                                if (panel.fonts[i].font_family === SubtitleStyleProvider.fontFamily)
                                    return i
                            return -1
                        }
                        displayText: SubtitleStyleProvider.fontFamily
                        onActivated: (index) => panel.chooseFont(index)
                        Accessible.name: qsTr("Font Family")
                        // qmllint disable unqualified
                        delegate: ItemDelegate {
                            id: option
                            required property int index
                            required property var modelData
                            width: fontSelect.width - 8
                            height: 32
                            highlighted: fontSelect.highlightedIndex === option.index
                            contentItem: Row {
                                spacing: 6
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: option.modelData.font_family
                                    color: Theme.popoverForeground
                                    font.pixelSize: 14
                                }
                                UiIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: !option.modelData.isBuiltIn
                                    name: "star"
                                    color: "#F59E0B"
                                    size: 12
                                }
                            }
                            background: Rectangle { radius: 6; color: option.highlighted ? Theme.accent : "transparent" }
                        }
                        // qmllint enable unqualified
                    }
                }

                SubtitleSlider {
                    objectName: "fontSizeSlider"
                    width: parent.width
                    label: qsTr("Font Size")
                    value: SubtitleStyleProvider.fontSize
                    from: 10
                    to: 150
                    step: 1
                    unit: "px"
                    onMoved: (value) => SubtitleStyleProvider.updateStyle({ fontSize: value })
                }
                SubtitleColorField {
                    objectName: "fontColorField"
                    width: parent.width
                    label: qsTr("Font Color")
                    value: SubtitleStyleProvider.color
                    onPicked: (value) => SubtitleStyleProvider.updateStyle({ color: value })
                }
                Column {
                    width: parent.width
                    spacing: 6
                    Text {
                        text: qsTr("Font Style")
                        color: Theme.foreground
                        font.pixelSize: 13
                    }
                    Row {
                        spacing: 8
                        Repeater {
                            model: [
                                { icon: "bold", on: SubtitleStyleProvider.isBold, name: "boldToggle" },
                                { icon: "italic", on: SubtitleStyleProvider.isItalic, name: "italicToggle" },
                                { icon: "underline", on: SubtitleStyleProvider.isUnderline, name: "underlineToggle" }
                            ]
                            delegate: AbstractButton {
                                id: toggle
                                required property var modelData
                                required property int index
                                objectName: modelData.name
                                width: 40
                                height: 40
                                checked: modelData.on
                                Accessible.role: Accessible.CheckBox
                                Accessible.name: modelData.icon
                                onClicked: {
                                    if (index === 0)
                                        SubtitleStyleProvider.toggleBold()
                                    else if (index === 1)
                                        SubtitleStyleProvider.toggleItalic()
                                    else
                                        SubtitleStyleProvider.toggleUnderline()
                                }
                                background: Rectangle {
                                    radius: 8
                                    color: toggle.checked ? Qt.rgba(0.23, 0.51, 0.96, 0.15) : "transparent"
                                    border.width: 1
                                    border.color: toggle.checked ? "#3B82F6" : Theme.border
                                }
                                contentItem: UiIcon {
                                    name: toggle.modelData.icon
                                    color: toggle.checked ? "#3B82F6" : Theme.foreground
                                    size: 18
                                }
                            }
                        }
                    }
                }
            }

            SubtitleSection {
                width: parent.width
                title: qsTr("Stroke Settings")
                barColor: "#22C55E"
                SubtitleSlider {
                    objectName: "strokeWidthSlider"
                    width: parent.width
                    label: qsTr("Stroke Width")
                    value: SubtitleStyleProvider.edgeSize
                    from: 0
                    to: 20
                    step: 1
                    unit: "px"
                    onMoved: (value) => SubtitleStyleProvider.updateStyle({ edgeSize: value })
                }
                SubtitleColorField {
                    objectName: "strokeColorField"
                    width: parent.width
                    label: qsTr("Stroke Color")
                    value: SubtitleStyleProvider.edgeColor
                    onPicked: (value) => SubtitleStyleProvider.updateStyle({ edgeColor: value })
                }
            }

            SubtitleSection {
                width: parent.width
                title: qsTr("Layout Settings")
                barColor: "#A855F7"
                SubtitleSlider {
                    objectName: "bottomDistanceSlider"
                    width: parent.width
                    label: qsTr("Bottom Distance")
                    value: SubtitleStyleProvider.bottomDistance
                    from: 0
                    to: 500
                    step: 1
                    unit: "px"
                    onMoved: (value) => SubtitleStyleProvider.updateStyle({ bottomDistance: value })
                }
                SubtitleSlider {
                    objectName: "lineHeightSlider"
                    width: parent.width
                    label: qsTr("Line Height")
                    value: SubtitleStyleProvider.lineHeight
                    from: 0.5
                    to: 5
                    step: 0.1
                    unit: "x"
                    onMoved: (value) => SubtitleStyleProvider.updateStyle({ lineHeight: value })
                }
                SubtitleSlider {
                    objectName: "letterSpacingSlider"
                    width: parent.width
                    label: qsTr("Letter Spacing")
                    value: SubtitleStyleProvider.letterSpacing
                    from: 0
                    to: 20
                    step: 0.1
                    unit: "px"
                    onMoved: (value) => SubtitleStyleProvider.updateStyle({ letterSpacing: value })
                }
            }

            Rectangle {
                objectName: "styleErrorBox"
                visible: SubtitleStyleProvider.errorMessage !== null && SubtitleStyleProvider.errorMessage !== undefined
                width: parent.width
                height: errorText.implicitHeight + 24
                radius: 8
                color: Qt.rgba(0.94, 0.27, 0.27, 0.1)
                border.color: Qt.rgba(0.94, 0.27, 0.27, 0.3)
                Rectangle { x: 12; y: 12 + (errorText.font.pixelSize - 8) / 2; width: 8; height: 8; radius: 4; color: "#EF4444" }
                Text {
                    id: errorText
                    objectName: "styleErrorText"
                    x: 28
                    y: 12
                    width: parent.width - 40
                    text: parent.visible ? SubtitleStyleProvider.errorMessage : ""
                    color: "#EF4444"
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                }
            }

            Item { width: 1; height: 80 }
        }
    }

    Rectangle {
        id: messageBar
        objectName: "importMessage"
        property string text
        property bool ok: true
        visible: false
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
        height: messageText.implicitHeight + 24
        radius: 8
        color: ok ? "#16A34A" : "#DC2626"
        Text {
            id: messageText
            anchors { fill: parent; margins: 12 }
            text: messageBar.text
            color: "white"
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        Timer {
            id: messageTimer
            interval: 4000
            onTriggered: messageBar.visible = false
        }
    }
}
