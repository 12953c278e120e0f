import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel.Controls

// Bottom sheet listing a channel's routes in order.
UiBottomSheet {
    id: sheet
    objectName: "routeChooser"
    property var browserModel
    property int channelIndex: -1
    signal routeChosen(int channelIndex, int route)

    padding: 24
    onClosed: channelIndex = -1
    height: Math.min(implicitHeight, (parent ? parent.height : 600) * 0.8)

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "routeChooserTitle"
                Layout.fillWidth: true
                text: qsTr("Select Route - %1").arg(sheet.browserModel ? sheet.browserModel.channelName(sheet.channelIndex) : "")
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.foreground
                elide: Text.ElideRight
            }
            UiButton {
                objectName: "routeChooserClose"
                variant: "ghost"
                iconName: "x"
                accessibleName: qsTr("Close")
                onClicked: sheet.close()
            }
        }
        Repeater {
            model: sheet.browserModel && sheet.channelIndex >= 0 ? sheet.browserModel.routesOf(sheet.channelIndex) : []
            // Ids of this document inside a component: qmllint 6.4 cannot tie a
            // component to its document (pragma ComponentBehavior comes with Qt 6.5).
            // qmllint disable unqualified
            delegate: ItemDelegate {
                id: routeRow
                objectName: "routeRow"
                required property var modelData
                readonly property string title: qsTr("Route %1").arg(modelData.index)
                readonly property string kind: modelData.locked ? qsTr("DRM Encrypted Stream") : qsTr("Standard Stream")
                readonly property string iconName: modelData.locked ? "lock" : "play"
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                Accessible.name: title
                // Closing drops these rows, so the choice goes out first.
                onClicked: {
                    sheet.routeChosen(sheet.channelIndex, modelData.index)
                    sheet.close()
                }
                background: Rectangle { radius: 8; color: routeRow.hovered ? Theme.accent : "transparent" }
                contentItem: RowLayout {
                    spacing: 12
                    UiIcon { name: routeRow.iconName; color: Theme.primary; size: 20 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label { text: routeRow.title; color: Theme.foreground; font.pixelSize: 14 }
                        Label { text: routeRow.kind; color: Theme.mutedForeground; font.pixelSize: 12 }
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
