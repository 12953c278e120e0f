import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel.Controls

// One compact 56-pixel card of the source list.
Rectangle {
    id: card
    required property int index
    required property string name
    required property int typeIndex
    required property bool cached
    required property bool hasEpg
    required property bool hasRequestSettings

    signal openRequested()
    signal refreshRequested()
    signal editRequested()
    signal deleteRequested()

    readonly property var typeStyle: [
        { icon: "folder-open", first: "#3B82F6", second: "#2563EB", label: qsTr("Local File") },
        { icon: "link", first: "#8B5CF6", second: "#7C3AED", label: qsTr("Online Link") },
        { icon: "text-cursor-input", first: "#10B981", second: "#059669", label: qsTr("Text Content") }
    ][typeIndex]
    readonly property color tone: typeStyle.first

    height: 56
    radius: 12
    border.width: 1
    border.color: Qt.rgba(tone.r, tone.g, tone.b, hover.hovered ? 0.55 : 0.30)
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: Theme.dark ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(1, 1, 1, 0.90) }
        GradientStop { position: 1; color: Theme.dark ? Qt.rgba(1, 1, 1, 0.02) : Qt.rgba(1, 1, 1, 0.70) }
    }
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.onPressAction: card.openRequested()
    activeFocusOnTab: true
    Keys.onReturnPressed: card.openRequested()
    Keys.onSpacePressed: card.openRequested()

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: card.openRequested() }

    Rectangle { // keyboard focus ring
        anchors.fill: parent
        anchors.margins: -3
        radius: parent.radius + 3
        color: "transparent"
        border.width: 2
        border.color: Theme.ring
        visible: card.activeFocus
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 8
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            radius: 9
            gradient: Gradient {
                GradientStop { position: 0; color: card.typeStyle.first }
                GradientStop { position: 1; color: card.typeStyle.second }
            }
            UiIcon { anchors.centerIn: parent; name: card.typeStyle.icon; color: "white"; size: 18 }
        }

        Label {
            objectName: "sourceName"
            text: card.name
            Layout.fillWidth: true
            Layout.minimumWidth: 40
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.foreground
        }

        Row {
            spacing: 6
            Layout.alignment: Qt.AlignVCenter
            UiChip { objectName: "typeChip"; text: card.typeStyle.label; tone: card.tone }
            UiChip { objectName: "cachedChip"; visible: card.cached; text: qsTr("Cached"); tone: "#10B981" }
            UiChip { objectName: "epgChip"; visible: card.hasEpg; text: "EPG"; tone: "#8B5CF6" }
            UiChip {
                objectName: "settingsChip"
                visible: card.hasRequestSettings
                iconName: "settings-2"
                tone: Theme.mutedForeground
                implicitWidth: 22
                Accessible.name: qsTr("Custom request settings")
            }
        }

        Row {
            spacing: 2
            UiButton {
                objectName: "refreshButton"
                visible: card.typeIndex === 1
                variant: "ghost"; compact: true
                iconName: "refresh-cw"
                ink: Theme.mutedForeground
                accessibleName: qsTr("Refresh cache")
                toolTip: qsTr("Refresh cache")
                onClicked: card.refreshRequested()
            }
            UiButton {
                objectName: "editButton"
                variant: "ghost"; compact: true
                iconName: "square-pen"
                ink: Theme.mutedForeground
                accessibleName: qsTr("Edit")
                toolTip: qsTr("Edit")
                onClicked: card.editRequested()
            }
            UiButton {
                objectName: "deleteButton"
                variant: "ghost"; compact: true
                iconName: "trash-2"
                ink: Theme.destructive
                accessibleName: qsTr("Delete")
                toolTip: qsTr("Delete")
                onClicked: card.deleteRequested()
            }
        }
    }
}
