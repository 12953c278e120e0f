import QtQuick
import QtQuick.Controls
import Quorvel.Controls
import Quorvel.Subtitles

// A labelled colour field; the picker opens in a pop-over and reports
// "#RRGGBB".
Column {
    id: field
    property string label
    // The style's colour text.
    property string value
    readonly property color shown: SubtitleFormat.colorFieldColor(value)

    signal picked(string value)

    function pick(color) { field.picked(SubtitleFormat.colorFieldText(color)) }

    spacing: 6

    Text {
        text: field.label
        color: Theme.foreground
        font.pixelSize: 13
    }
    AbstractButton {
        id: swatchButton
        objectName: "colorFieldButton"
        width: field.width
        height: 36
        Accessible.name: field.label
        onClicked: picker.opened ? picker.close() : picker.open()
        background: Rectangle {
            radius: 8
            color: Theme.dark ? Qt.rgba(1, 1, 1, 0.045) : Theme.background
            border.color: Theme.input
        }
        contentItem: Row {
            leftPadding: 8
            spacing: 8
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                radius: 4
                color: field.shown
                border.color: Theme.border
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: SubtitleFormat.colorFieldText(field.shown)
                color: Theme.foreground
                font.pixelSize: 13
            }
        }

        Popup {
            id: picker
            objectName: "colorPicker"
            y: swatchButton.height + 4
            width: swatchButton.width
            padding: 12
            background: Rectangle { radius: 8; color: Theme.popover; border.color: Theme.border }
            // qmllint disable deferred-property-id
            contentItem: Column {
                spacing: 10
                Grid {
                    columns: 8
                    spacing: 6
                    // qmllint disable unqualified
                    Repeater {
                        model: ["#FFFFFF", "#000000", "#FF0000", "#00FF00", "#0000FF", "#FFFF00", "#00FFFF", "#FF00FF",
                                "#F44336", "#FF9800", "#FFEB3B", "#4CAF50", "#2196F3", "#9C27B0", "#9E9E9E", "#795548"]
                        delegate: Rectangle {
                            required property string modelData
                            width: 30
                            height: 30
                            radius: 4
                            color: modelData
                            border.color: Theme.border
                            TapHandler {
                                onTapped: {
                                    field.pick(parent.color)
                                    picker.close()
                                }
                            }
                        }
                    }
                    // qmllint enable unqualified
                }
                // Hue, then lightness: any colour in two moves.
                UiSlider {
                    id: hue
                    width: parent.width
                    from: 0
                    to: 1
                    value: Math.max(0, field.shown.hslHue)
                    accessibleName: field.label
                    onMoved: field.pick(Qt.hsla(hue.value, 1, lightness.value, 1))
                }
                UiSlider {
                    id: lightness
                    width: parent.width
                    from: 0
                    to: 1
                    value: field.shown.hslLightness
                    accessibleName: field.label
                    onMoved: field.pick(Qt.hsla(hue.value, 1, lightness.value, 1))
                }
                UiTextField {
                    objectName: "colorHexField"
                    width: parent.width
                    text: SubtitleFormat.colorFieldText(field.shown)
                    onAccepted: field.pick(SubtitleFormat.colorFieldColor(text))
                }
            }
            // qmllint enable deferred-property-id
        }
    }
}
