import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel.Controls

// A page with a back button and a title, for screens still to come.
Page {
    id: page
    signal backRequested()
    property alias body: bodyHolder.data

    background: Rectangle { color: Theme.background }
    header: Rectangle {
        implicitHeight: 56
        color: Theme.background
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.border }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            UiButton {
                objectName: "backButton"
                variant: "ghost"
                iconName: "chevron-left"
                accessibleName: qsTr("Back")
                toolTip: qsTr("Back")
                onClicked: page.backRequested()
            }
            Label {
                Layout.fillWidth: true
                text: page.title
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: Theme.foreground
                elide: Text.ElideRight
            }
        }
    }
    Item {
        id: bodyHolder
        anchors.fill: parent
    }
}
