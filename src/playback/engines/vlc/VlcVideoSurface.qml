import QtQuick
import QtQuick.Controls
import Quorvel.Playback
import Quorvel.Playback.Vlc

// The video of a VlcPlayerController: a spinner until it is initialised, then
// VLC's frames fitted inside the area and letterboxed in black.
Item {
    id: surface

    required property PlayerController controller
    readonly property bool initialized: controller !== null && controller.isInitialized

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    VlcVideoItem {
        objectName: "vlcVideoItem"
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
