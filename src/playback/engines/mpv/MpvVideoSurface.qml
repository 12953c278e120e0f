import QtQuick
import QtQuick.Controls
import Quorvel.Playback
import Quorvel.Playback.Mpv

// The video of a MediaKitPlayerController: a spinner until it is initialised,
// then mpv's picture, fitted and letterboxed in black by mpv itself.
Item {
    id: surface

    required property PlayerController controller
    readonly property bool initialized: controller !== null && controller.isInitialized

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    MpvVideoItem {
        objectName: "mpvVideoItem"
        anchors.fill: parent
        visible: surface.initialized
        controller: surface.controller
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: !surface.initialized
        visible: running
    }
}
