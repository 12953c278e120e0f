import QtQuick
import QtQuick.Controls
import Quorvel.Controls

// A pop-up list of the player bars on black: one 48-pixel entry per choice,
// a check mark before the current one.
Popup {
    id: menu
    // [{ text: string, value: var }]
    property var choices: []
    property var currentValue
    signal chosen(var value)

    padding: 4
    width: 180
    background: Rectangle {
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.9)
    }
    // This control is never restyled, so building its content at once, as
    // the ids inside it make the engine do, loses nothing.
    // qmllint disable deferred-property-id
    contentItem: Column {
        Repeater {
            model: menu.choices
            // Ids of this document inside a component: qmllint 6.4 cannot tie a
            // component to its document (pragma ComponentBehavior comes with Qt 6.5).
            // qmllint disable unqualified
            delegate: ItemDelegate {
                id: entry
                required property var modelData
                objectName: "choiceEntry"
                readonly property bool current: modelData.value === menu.currentValue
                width: menu.availableWidth
                height: 48
                text: modelData.text
                Accessible.name: text
                Accessible.checked: current
                onClicked: {
                    menu.close()
                    menu.chosen(modelData.value)
                }
                background: Rectangle {
                    radius: 6
                    color: entry.hovered ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
                }
                contentItem: Row {
                    spacing: 10
                    Item {
                        width: 20
                        height: 20
                        anchors.verticalCenter: parent.verticalCenter
                        UiIcon {
                            objectName: "checkMark"
                            visible: entry.current
                            name: "check"
                            color: "white"
                            size: 20
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.text
                        color: "white"
                        font.pixelSize: 14
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
    // qmllint enable deferred-property-id
}
