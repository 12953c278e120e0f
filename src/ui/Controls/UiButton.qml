import QtQuick
import QtQuick.Controls

// Buttons of the design system. variant: "primary", "secondary", "outline",
// "destructive" or "ghost". Without text the button is a square icon button.
// Give icon-only buttons an accessibleName.
AbstractButton {
    id: control

    property string variant: "primary"
    property string iconName
    property int iconSize: 16
    property bool busy: false
    property bool compact: false
    property string toolTip
    property string accessibleName: text

    readonly property bool iconOnly: text.length === 0

    readonly property color fill: {
        switch (variant) {
        case "primary": return Theme.primary
        case "secondary": return Theme.secondary
        case "destructive": return Theme.destructive
        case "outline": return Theme.background
        default: return "transparent"
        }
    }
    property color ink: {
        switch (variant) {
        case "primary": return Theme.primaryForeground
        case "destructive": return "#FFFFFF"
        case "secondary": return Theme.secondaryForeground
        default: return Theme.foreground
        }
    }

    implicitHeight: compact ? 32 : 36
    implicitWidth: iconOnly ? implicitHeight
                            : Math.max(implicitHeight, row.implicitWidth + (compact ? 20 : 28))
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.5

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: control.clicked()

    HoverHandler { cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }

    background: Rectangle {
        radius: 8
        color: {
            if (!control.hovered && !control.down)
                return control.fill
            if (control.variant === "outline" || control.variant === "ghost")
                return Theme.accent
            return Qt.darker(control.fill, control.down ? 1.25 : 1.1)
        }
        border.width: control.variant === "outline" ? 1 : 0
        border.color: Theme.input

        // Visible keyboard focus.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: parent.radius + 3
            color: "transparent"
            border.width: 2
            border.color: Theme.ring
            visible: control.visualFocus
        }
    }

    // This control is never restyled, so building its content at once, as
    // the ids inside it make the engine do, loses nothing.
    // qmllint disable deferred-property-id
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            visible: !control.busy
            UiIcon {
                visible: control.iconName.length > 0
                anchors.verticalCenter: parent.verticalCenter
                name: control.iconName
                size: control.iconSize
                color: control.ink
            }
            Text {
                visible: !control.iconOnly
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                color: control.ink
                font.pixelSize: control.compact ? 13 : 14
                font.weight: Font.Medium
            }
        }
        UiSpinner {
            anchors.centerIn: parent
            visible: control.busy
            size: 16
            color: control.ink
        }
    }
    // qmllint enable deferred-property-id

    UiToolTip {
        visible: control.toolTip.length > 0 && control.hovered
        text: control.toolTip
    }
}
