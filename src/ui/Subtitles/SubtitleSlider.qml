import QtQuick
import Quorvel.Controls
import Quorvel.Subtitles

// A labelled slider whose moves are rounded to its step and reported.
Column {
    id: row
    property string label
    property real value
    property real from
    property real to
    property real step: 1
    property string unit: "px"

    signal moved(real value)

    spacing: 6

    Item {
        width: row.width
        height: labelText.implicitHeight
        Text {
            id: labelText
            text: row.label
            color: Theme.foreground
            font.pixelSize: 13
        }
        Text {
            objectName: "sliderValue"
            anchors.right: parent.right
            text: SubtitleFormat.sliderValueText(row.value, row.unit)
            color: Theme.mutedForeground
            font.pixelSize: 13
        }
    }
    UiSlider {
        id: slider
        objectName: "slider"
        width: row.width
        from: row.from
        to: row.to
        value: row.value
        accessibleName: row.label
        onMoved: row.moved(SubtitleFormat.snapToStep(slider.value, row.step))
    }
}
