import QtQuick

// A bundled line icon, drawn in one colour.
Image {
    id: icon
    property string name
    property color color: Theme.foreground
    property int size: 16
    // Paints the inside of the outline too.
    property bool filled: false

    width: size
    height: size
    sourceSize.width: size * Screen.devicePixelRatio
    sourceSize.height: size * Screen.devicePixelRatio
    source: name ? "image://icon/" + name + "?color=" + encodeURIComponent(color.toString()) + (filled ? "&fill=1" : "") : ""
    fillMode: Image.PreserveAspectFit
    smooth: true
    cache: true
    Accessible.ignored: true
}
