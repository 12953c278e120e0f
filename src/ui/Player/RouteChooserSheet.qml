import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel.Controls

// Bottom sheet listing a channel's routes.
UiBottomSheet {
    id: sheet
    objectName: "routeChooser"
    property var browserModel
    property int channelIndex: -1
    signal routeChosen(int channelIndex, int route)

    height: Math.min(content.implicitHeight + 48, (parent ? parent.height : 600) * 0.7)

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 24
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: qsTr("Select Route - %1").arg(sheet.browserModel ? sheet.browserModel.channelName(sheet.channelIndex) : "")
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.foreground
                elide: Text.ElideRight
            }
            UiButton {
                variant: "ghost"
                iconName: "x"
                accessibleName: qsTr("Close")
                onClicked: sheet.close()
            }
        }
        Repeater {
            model: sheet.visible && sheet.browserModel ? sheet.browserModel.routesOf(sheet.channelIndex) : []
            delegate: ItemDelegate {
                id: routeRow
                objectName: "routeRow"
                required property var modelData
                Layout.fillWidth: true
                height: 52
                Accessible.name: qsTr("Route %1").arg(modelData.index)
                onClicked: {
                    sheet.close()
                    sheet.routeChosen(sheet.channelIndex, modelData.index)
                }
                background: Rectangle { radius: 8; color: routeRow.hovered ? Theme.accent : "transparent" }
                contentItem: RowLayout {
                    spacing: 12
                    UiIcon { name: routeRow.modelData.protected ? "lock" : "play"; color: Theme.primary; size: 18 }
                    ColumnLayout {
                        spacing: 0
                        Label { text: qsTr("Route %1").arg(routeRow.modelData.index); color: Theme.foreground; font.pixelSize: 14 }
                        Label {
                            text: routeRow.modelData.protected ? qsTr("DRM Encrypted Stream") : qsTr("Standard Stream")
                            color: Theme.mutedForeground
                            font.pixelSize: 12
                        }
                    }
                }
            }
        }
    }
}
