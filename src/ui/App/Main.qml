import QtQuick
import QtQuick.Controls

// The one window. It exists from early start-up but stays empty until the
// application root loads AppRoot into it, once settings and database are open.
ApplicationWindow {
    id: window
    objectName: "mainWindow"
    visible: false
    width: 1280
    height: 720
    title: "Quorvel Player"

    function startRoot(url) {
        content.source = url
    }

    Loader {
        id: content
        objectName: "rootLoader"
        anchors.fill: parent
    }
}
