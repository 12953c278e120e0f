import QtQuick

// Stacks the notifications of Toasts at the bottom right of its parent.
Column {
    id: host
    objectName: "toastHost"
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.margins: 24
    spacing: 8
    z: 1000

    Repeater {
        model: Toasts.model
        delegate: Rectangle {
            id: toast
            objectName: "toast"
            required property int toastId
            required property string kind
            required property string text

            width: Math.min(380, Math.max(260, message.implicitWidth + 84))
            height: Math.max(52, message.implicitHeight + 28)
            radius: 10
            color: Theme.popover
            border.width: 1
            border.color: Theme.border
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text

            Rectangle {
                anchors.fill: parent
                anchors.topMargin: 3
                z: -1
                radius: parent.radius
                color: Qt.rgba(0, 0, 0, Theme.dark ? 0.4 : 0.08)
            }

            UiIcon {
                id: glyph
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                name: toast.kind === "success" ? "circle-check" : "circle-alert"
                color: toast.kind === "success" ? Theme.success : Theme.destructive
                size: 18
            }
            Text {
                id: message
                anchors.left: glyph.right
                anchors.leftMargin: 10
                anchors.right: close.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                text: toast.text
                color: Theme.popoverForeground
                font.pixelSize: 13
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
            }
            UiButton {
                id: close
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                variant: "ghost"
                compact: true
                implicitHeight: 24
                iconName: "x"
                iconSize: 14
                accessibleName: qsTr("Dismiss")
                onClicked: Toasts.dismiss(toast.toastId)
            }
            Timer {
                interval: 5000
                running: true
                onTriggered: Toasts.dismiss(toast.toastId)
            }
        }
    }
}
