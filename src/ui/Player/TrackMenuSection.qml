import QtQuick
import QtQuick.Controls

// One entry of the track menu bar: the section title, opening a panel of
// rows with a title and a description line each, stretched to the widest.
AbstractButton {
    id: section

    property string sectionTitle
    property string trackType
    // [{ title, description, id, checked }]
    property var rows: []

    readonly property bool pointerInside: hovered || panelHover.hovered
    readonly property bool panelOpen: panel.opened

    signal trackChosen(string type, int id)

    visible: rows.length > 0
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    padding: 8
    implicitHeight: 40
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: sectionTitle
    onClicked: panel.opened ? panel.close() : panel.open()
    onVisibleChanged: if (!visible) panel.close()

    HoverHandler { cursorShape: Qt.PointingHandCursor }

    background: Rectangle {
        radius: 6
        color: section.hovered || panel.opened ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
    }
    contentItem: Text {
        text: section.sectionTitle
        color: "white"
        font.pixelSize: 16
        verticalAlignment: Text.AlignVCenter
    }

    Popup {
        id: panel
        objectName: section.trackType + "TrackMenu"
        y: section.height + 4
        padding: 4
        // A press on the section button closes the panel by toggling it.
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

        readonly property real widest: {
            let w = 0
            for (let i = 0; i < rowRepeater.count; ++i) {
                const r = rowRepeater.itemAt(i)
                if (r)
                    w = Math.max(w, r.implicitWidth)
            }
            return w
        }

        background: Rectangle {
            radius: 8
            color: Qt.rgba(0, 0, 0, 0.9)
        }
        // Built at once, as in PlayerChoiceMenu: this panel is never restyled.
        // qmllint disable deferred-property-id
        contentItem: Column {
            HoverHandler { id: panelHover }
            Repeater {
                id: rowRepeater
                model: section.rows
                // Ids of this document inside a component: the 6.4 linter cannot see them.
                // qmllint disable unqualified
                delegate: ItemDelegate {
                    id: entry
                    required property var modelData
                    objectName: "trackRow"
                    readonly property string title: modelData.title
                    width: panel.widest
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 8
                    bottomPadding: 8
                    text: title
                    Accessible.name: title
                    Accessible.description: modelData.description
                    Accessible.checked: modelData.checked
                    onClicked: {
                        panel.close()
                        section.trackChosen(section.trackType, modelData.id)
                    }
                    background: Rectangle {
                        radius: 6
                        color: entry.hovered ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
                    }
                    contentItem: Column {
                        spacing: 2
                        Text {
                            text: entry.title
                            color: "white"
                            font.pixelSize: 14
                        }
                        Text {
                            text: entry.modelData.description
                            color: Qt.rgba(1, 1, 1, 0.6)
                            font.pixelSize: 12
                        }
                    }
                }
                // qmllint enable unqualified
            }
        }
        // qmllint enable deferred-property-id
    }
}
