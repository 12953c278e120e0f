import QtQuick
import Quorvel.Providers
import Quorvel.Subtitles

// The active cues over the video, in the user's subtitle style, and the
// translated line when translation is on. Sizes are for a 1920-wide view
// and follow the window's width. Nothing here changes unless the cue list,
// the style or the translated line does, so video frames never redraw it.
Item {
    id: overlay
    objectName: "subtitleOverlay"

    // The controller's subtitleCues: SubtitleCue values, top to bottom.
    property var cues: []
    readonly property real textScale: (Window.width > 0 ? Window.width : width) / 1920
    readonly property var blocks: SubtitleFormat.blocks(overlay.cues)

    readonly property color textColor: SubtitleFormat.color(SubtitleStyleProvider.color, "white")
    readonly property color edgeColor: SubtitleFormat.color(SubtitleStyleProvider.edgeColor, "black")
    readonly property color shadowColor: Qt.rgba(edgeColor.r, edgeColor.g, edgeColor.b, 0.9)

    // The translation, read into plain values: the provider notifies for
    // every change of its state, and these only pass on real changes.
    readonly property bool translating: SubtitleTranslationProvider.isEnabled
    readonly property bool replacing: translating && SubtitleTranslationProvider.replacesOriginal
    readonly property string translatedLine: translating ? SubtitleTranslationProvider.translatedText : ""
    readonly property string translationError: translating && translatedLine.length === 0
                                               ? SubtitleTranslationProvider.error : ""

    // The joined text of the last cue list considered for translation; a
    // new controller starts again from "".
    property string lastText: ""

    onBlocksChanged: {
        if (blocks.length === 0)
            return
        const joined = blocks.map(block => block.text).join("\n")
        if (joined === lastText)
            return
        lastText = joined
        if (SubtitleTranslationProvider.isEnabled)
            SubtitleTranslationProvider.translateSubtitle(joined)
        SubtitleTranslationProvider.markSubtitleRendered()
    }

    // Turned on while a line is showing: that line is translated now, not at the next cue.
    onTranslatingChanged: {
        if (translating && blocks.length > 0)
            SubtitleTranslationProvider.translateSubtitle(blocks.map(block => block.text).join("\n"))
    }

    visible: blocks.length > 0
    enabled: false

    // A line in the user's style, outline beneath and filled letters above.
    // Ids of this document inside an inline component: the 6.4 linter cannot tie them.
    // qmllint disable unqualified
    component StyledLine: SubtitleText {
        fontFamily: SubtitleStyleProvider.fontFamily
        pixelSize: SubtitleStyleProvider.fontSize * overlay.textScale
        bold: SubtitleStyleProvider.isBold
        italic: SubtitleStyleProvider.isItalic
        underline: SubtitleStyleProvider.isUnderline
        letterSpacing: SubtitleStyleProvider.letterSpacing * overlay.textScale
        lineHeight: SubtitleStyleProvider.lineHeight
        color: overlay.textColor
        strokeColor: overlay.edgeColor
        strokeWidth: SubtitleStyleProvider.edgeSize * overlay.textScale
        shadowColor: overlay.shadowColor
        shadowOffset: 2 * overlay.textScale
        shadowBlur: 5 * overlay.textScale
    }
    // qmllint enable unqualified

    Item {
        id: band
        objectName: "subtitleBand"
        anchors {
            left: parent.left
            right: parent.right
            bottom: parent.bottom
            bottomMargin: SubtitleStyleProvider.bottomDistance
        }
        height: column.implicitHeight
        opacity: SubtitleStyleProvider.opacity

        Column {
            id: column
            anchors { left: parent.left; right: parent.right; leftMargin: 20; rightMargin: 20 }

            // The translated line (or why there is none) first, always centred.
            Item {
                id: translatedBlock
                objectName: "translatedBlock"
                readonly property bool isError: overlay.translatedLine.length === 0
                visible: overlay.blocks.length > 0
                         && (overlay.translatedLine.length > 0 || overlay.translationError.length > 0)
                width: column.width
                height: translatedText.implicitHeight + 16 + SubtitleStyleProvider.lineHeight * 4

                StyledLine {
                    id: translatedText
                    objectName: translatedBlock.isError ? "translationError" : "translatedText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 8
                    width: implicitWidth
                    height: implicitHeight
                    // Laid out only when it is shown.
                    text: !translatedBlock.visible ? ""
                          : translatedBlock.isError ? overlay.translationError : overlay.translatedLine
                    alignment: Qt.AlignHCenter
                    wrapWidth: translatedBlock.width - 24
                    // A message about the translator, not a subtitle: smaller.
                    pixelSize: SubtitleStyleProvider.fontSize * overlay.textScale * (translatedBlock.isError ? 0.5 : 1)
                }
            }

            // Ids of this document inside a component: qmllint 6.4 cannot tie a
            // component to its document.
            // qmllint disable unqualified
            Repeater {
                model: overlay.replacing ? [] : overlay.blocks
                delegate: Item {
                    id: block
                    objectName: "subtitleBlock"
                    required property var modelData
                    readonly property bool styled: modelData.styled
                    width: column.width
                    height: box.height + SubtitleStyleProvider.lineHeight * 4

                    Rectangle {
                        id: box
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(block.width, (block.styled ? runs.implicitWidth : plain.implicitWidth) + 24)
                        height: (block.styled ? runs.implicitHeight : plain.implicitHeight) + 16
                        radius: 4
                        color: block.styled ? block.modelData.background : "transparent"

                        StyledLine {
                            id: plain
                            objectName: "subtitleText"
                            visible: !block.styled
                            x: 12
                            y: 8
                            width: implicitWidth
                            height: implicitHeight
                            text: block.styled ? "" : block.modelData.text
                            alignment: block.modelData.align
                            wrapWidth: block.width - 24
                        }

                        // Styled runs: the platform's default font, a small shadow, no outline.
                        Text {
                            id: runs
                            objectName: "subtitleRuns"
                            visible: block.styled
                            x: 12
                            y: 8
                            width: Math.min(implicitWidth, block.width - 24)
                            textFormat: Text.RichText
                            wrapMode: Text.Wrap
                            horizontalAlignment: block.modelData.align === Qt.AlignLeft ? Text.AlignLeft
                                               : block.modelData.align === Qt.AlignRight ? Text.AlignRight
                                               : block.modelData.align === Qt.AlignJustify ? Text.AlignJustify
                                               : Text.AlignHCenter
                            text: block.styled ? SubtitleFormat.richText(block.modelData.runs, overlay.textColor,
                                                                         SubtitleStyleProvider.isBold,
                                                                         SubtitleStyleProvider.isItalic,
                                                                         SubtitleStyleProvider.isUnderline) : ""
                            font.pixelSize: Math.max(1, SubtitleStyleProvider.fontSize * overlay.textScale)
                            font.letterSpacing: SubtitleStyleProvider.letterSpacing * overlay.textScale
                            lineHeightMode: Text.ProportionalHeight
                            lineHeight: SubtitleStyleProvider.lineHeight
                            style: Text.Raised
                            styleColor: overlay.shadowColor
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
