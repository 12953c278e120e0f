import QtQuick
import QtQuick.Controls

// A modal the user cannot dismiss: a spinner and what is happening, and a
// Cancel button while the work can be stopped.
UiDialog {
    id: busy
    property alias text: label.text
    property bool cancellable: false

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
            UiSpinner { size: 22; anchors.verticalCenter: parent.verticalCenter }
            Label {
                id: label
                objectName: "busyText"
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.foreground
                font.pixelSize: 14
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
