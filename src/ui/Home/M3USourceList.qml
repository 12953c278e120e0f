import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel.Controls

// The user's sources as compact cards, or the empty state. Owns no data:
// every action goes back to the page.
Item {
    id: list
    objectName: "sourceList"
    property var model
    signal openRequested(int row)
    signal editRequested(int row)
    signal deleteRequested(int row)
    signal refreshRequested(int row)

    ColumnLayout {
        objectName: "emptyState"
        anchors.centerIn: parent
        visible: listView.count === 0
        spacing: 0
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 112; height: 112; radius: 56
            border.width: 1
            border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.2)
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.10) }
                GradientStop { position: 1; color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.03) }
            }
            UiIcon { anchors.centerIn: parent; name: "clapperboard"; size: 64; color: Theme.primary }
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            text: qsTr("No M3U Sources")
            font.pixelSize: 22
            font.bold: true
            color: Theme.foreground
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            text: qsTr("Click 'Create Source' button above to add live source")
            font.pixelSize: 14
            color: Theme.mutedForeground
            horizontalAlignment: Text.AlignHCenter
        }
    }

    ListView {
        id: listView
        objectName: "sourceListView"
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        topMargin: 12
        bottomMargin: 24
        spacing: 12
        clip: true
        model: list.model
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // Ids of this document inside a component: qmllint 6.4 cannot tie a
        // component to its document (pragma ComponentBehavior comes with Qt 6.5).
        // qmllint disable unqualified
        delegate: SourceCard {
            width: ListView.view.width
            onOpenRequested: list.openRequested(index)
            onEditRequested: list.editRequested(index)
            onRefreshRequested: list.refreshRequested(index)
            onDeleteRequested: {
                confirm.row = index
                confirm.sourceName = name
                confirm.open()
            }
        }
        // qmllint enable unqualified
    }

    UiDialog {
        id: confirm
        objectName: "deleteConfirmDialog"
        property int row: -1
        property string sourceName
        title: qsTr("Confirm Delete")
        preferredWidth: 420
        Label {
            width: parent.width
            text: qsTr("Are you sure you want to delete source \"%1\"?").arg(confirm.sourceName)
            wrapMode: Text.Wrap
            color: Theme.mutedForeground
            font.pixelSize: 14
        }
        footerContent: [
            UiButton { objectName: "cancelDeleteButton"; text: qsTr("Cancel"); onClicked: confirm.close() },
            UiButton {
                objectName: "confirmDeleteButton"
                variant: "destructive"
                text: qsTr("Delete")
                onClicked: {
                    confirm.close()
                    list.deleteRequested(confirm.row)
                }
            }
        ]
    }
}
