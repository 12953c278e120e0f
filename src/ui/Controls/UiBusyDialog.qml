import QtQuick
import QtQuick.Controls

// A modal the user cannot dismiss: what is happening, with a bar when how
// far it is can be told and a spinner otherwise, and a Cancel button while
// the work can be stopped.
UiDialog {
    id: busy
    property alias text: label.text
    property bool cancellable: false
    // 0 to 1, or -1 while unknown.
    property real progress: -1

    signal cancelRequested()

    preferredWidth: 360
    closePolicy: Popup.NoAutoClose
    topPadding: 24
    objectName: "busyDialog"

    Column {
        spacing: 16
        width: parent.width

        Row {
            spacing: 14
            UiSpinner {
                size: 22
                visible: busy.progress < 0
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                id: label
                objectName: "busyText"
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.foreground
                font.pixelSize: 14
            }
        }
        Rectangle {
            objectName: "busyProgressBar"
            visible: busy.progress >= 0
            width: parent.width
            height: 4
            radius: 2
            color: Theme.border
            Accessible.role: Accessible.ProgressBar
            Accessible.name: label.text
            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, busy.progress))
                height: parent.height
                radius: parent.radius
                color: Theme.primary
            }
        }
        UiButton {
            objectName: "busyCancel"
            visible: busy.cancellable
            anchors.right: parent.right
            variant: "outline"
            compact: true
            text: qsTr("Cancel")
            onClicked: busy.cancelRequested()
        }
    }
}
