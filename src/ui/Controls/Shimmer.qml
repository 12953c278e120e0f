import QtQuick
import Qt5Compat.GraphicalEffects

// Paints a moving bright band through its source's shape (the source acts
// as a mask): base, base, highlight, base, base at 0, .35, .5, .65, 1, the
// band crossing from left to right once per period.
Item {
    id: shimmer
    required property Item source
    property color baseColor: Qt.rgba(1, 1, 1, 0.3)
    property color highlightColor: "white"
    property int period: 1500
    property real progress

    implicitWidth: source.implicitWidth
    implicitHeight: source.implicitHeight

    NumberAnimation on progress {
        from: 0
        to: 1
        duration: shimmer.period
        loops: Animation.Infinite
        running: shimmer.visible
    }

    LinearGradient {
        id: band
        anchors.fill: parent
        visible: false
        readonly property real w: shimmer.width
        // The gradient rectangle spans x = 2wp - 2w .. 2wp + w, from the
        // top-left corner to the middle of the right edge.
        start: Qt.point(2 * w * shimmer.progress - 2 * w, 0)
        end: Qt.point(2 * w * shimmer.progress + w, shimmer.height / 2)
        gradient: Gradient {
            GradientStop { position: 0.0; color: shimmer.baseColor }
            GradientStop { position: 0.35; color: shimmer.baseColor }
            GradientStop { position: 0.5; color: shimmer.highlightColor }
            GradientStop { position: 0.65; color: shimmer.baseColor }
            GradientStop { position: 1.0; color: shimmer.baseColor }
        }
    }

    OpacityMask {
        anchors.fill: parent
        source: band
        maskSource: shimmer.source
    }
}
