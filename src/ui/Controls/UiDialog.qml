import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A centred modal dialog on the card surface with a dimmed backdrop.
// Put the buttons in `footerContent`.
Dialog {
    id: dialog
    property alias footerContent: footerRow.data
    property int preferredWidth: 440

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(preferredWidth, (parent ? parent.width : preferredWidth) - 48)
    padding: 24
    topPadding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }

    background: Rectangle {
        radius: 14
        color: Theme.card
        border.width: 1
        border.color: Theme.border
    }

    header: Label {
        text: dialog.title
        visible: text.length > 0
        padding: 24
        bottomPadding: 8
        font.pixelSize: 18
        font.weight: Font.DemiBold
        color: Theme.foreground
        elide: Text.ElideRight
    }

    footer: Item {
        implicitHeight: footerRow.children.length > 0 ? footerRow.implicitHeight + 40 : 0
        RowLayout {
            id: footerRow
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: -4
            spacing: 8
        }
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 }
        NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: 120; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 90 }
    }
}
