import QtQuick
import QtQuick.Controls
import Quorvel.Playback
import Quorvel.Playback.Web

// The video of a ShakaPlayerController: a spinner until the stream proxy
// runs, then the controller's web view on a black backdrop.
Item {
    id: surface

    required property PlayerController controller
    readonly property bool initialized: controller !== null && controller.isInitialized

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    ShakaWebViewSlot {
        objectName: "shakaWebViewSlot"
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
