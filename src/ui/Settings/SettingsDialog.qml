import QtQuick
import QtQuick.Controls
import Quorvel.Controls

// The settings window: a sidebar of sections on the left, the chosen
// section on the right. Every opening starts at the global guide section.
UiDialog {
    id: dialog
    objectName: "settingsDialog"

    property int selectedIndex: 0

    preferredWidth: 948
    padding: 0
    topPadding: 0
    header: Item {
        implicitHeight: 56
        Label {
            anchors.left: parent.left
            anchors.leftMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Settings")
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: Theme.foreground
        }
        UiButton {
            objectName: "settingsCloseButton"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            variant: "ghost"
            iconName: "x"
            accessibleName: qsTr("Close")
            onClicked: dialog.close()
        }
    }

    onAboutToShow: selectedIndex = 0

    Item {
        implicitWidth: 900
        implicitHeight: 600
        width: parent ? parent.width : implicitWidth
        height: 600

        // Sidebar
        Rectangle {
            id: sidebar
            width: 220
            height: parent.height
            color: "transparent"
            Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: Theme.border }
            Column {
                width: parent.width - 1
                topPadding: 8
                spacing: 4
                Repeater {
                    model: [
                        { icon: "antenna", label: qsTr("Global Settings") },
                        { icon: "info", label: qsTr("About") },
                        { icon: "library", label: qsTr("Libraries") }
                    ]
                    // qmllint disable unqualified
                    delegate: Item {
                        id: entry
                        required property var modelData
                        required property int index
                        readonly property bool selected: dialog.selectedIndex === index
                        objectName: "settingsNavEntry"
                        property string label: modelData.label
                        width: parent.width
                        height: 44
                        Accessible.role: Accessible.PageTab
                        Accessible.name: label
                        Rectangle {
                            anchors.fill: parent
                            anchors.leftMargin: 8
                            anchors.rightMargin: 8
                            radius: 8
                            color: entry.selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.10)
                                                  : entryPointer.containsMouse ? Theme.accent : "transparent"
                        }
                        Flickable {
                            anchors.fill: parent
                            anchors.leftMargin: 20
                            anchors.rightMargin: 12
                            contentWidth: entryRow.implicitWidth
                            flickableDirection: Flickable.HorizontalFlick
                            interactive: contentWidth > width
                            clip: true
                            Row {
                                id: entryRow
                                height: parent.height
                                spacing: 12
                                UiIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: entry.modelData.icon
                                    size: 20
                                    color: entry.selected ? Theme.primary : Theme.foreground
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: entry.label
                                    font.pixelSize: 16
                                    font.weight: entry.selected ? Font.DemiBold : Font.Normal
                                    color: entry.selected ? Theme.primary : Theme.foreground
                                }
                            }
                        }
                        MouseArea {
                            id: entryPointer
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: dialog.selectedIndex = entry.index
                        }
                    }
                    // qmllint enable unqualified
                }
            }
        }

        Loader {
            anchors.left: sidebar.right
            anchors.right: parent.right
            anchors.margins: 24
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            // Sections read the settings each time they are shown.
            active: dialog.visible
            sourceComponent: dialog.selectedIndex === 0 ? globalSection
                           : dialog.selectedIndex === 1 ? aboutSection
                           : dialog.selectedIndex === 2 ? librariesSection : null
        }
        Component { id: globalSection; GlobalEPGSection {} }
        Component { id: aboutSection; AboutSection {} }
        Component { id: librariesSection; LibrariesSection {} }
    }
}
