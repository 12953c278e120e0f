import QtQuick
import QtQuick.Controls

// A modal the user cannot dismiss: a spinner and what is happening.
UiDialog {
    id: busy
    property alias text: label.text

    preferredWidth: 320
    closePolicy: Popup.NoAutoClose
    topPadding: 24
    objectName: "busyDialog"

    Row {
        spacing: 14
        UiSpinner { size: 22; anchors.verticalCenter: parent.verticalCenter }
        Label {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.foreground
            font.pixelSize: 14
        }
    }
}
