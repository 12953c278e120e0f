import QtQuick
import QtQuick.Controls

// A select box: ComboBox in the design-system look. With a descriptionRole,
// each entry shows that role in small muted text under its name.
ComboBox {
    id: select
    property string accessibleName: displayText
    property string descriptionRole

    implicitHeight: 36
    font.pixelSize: 14
    opacity: enabled ? 1 : 0.5
    Accessible.name: accessibleName

    background: Rectangle {
        radius: 8
        color: Theme.dark ? Qt.rgba(1, 1, 1, 0.045) : Theme.background
        border.width: select.visualFocus ? 2 : 1
        border.color: select.visualFocus ? Theme.ring : Theme.input
    }
    contentItem: Text {
        leftPadding: 12
        rightPadding: 32
        text: select.displayText
        color: Theme.foreground
        font: select.font
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: UiIcon {
        x: select.width - width - 12
        y: (select.height - height) / 2
        name: "chevron-down"
        color: Theme.mutedForeground
    }
    // Ids of this document inside a component: qmllint 6.4 cannot tie a
    // component to its document (pragma ComponentBehavior comes with Qt 6.5).
    // qmllint disable unqualified
    delegate: ItemDelegate {
        id: option
        required property int index
        required property var modelData
        width: select.width - 8
        height: select.descriptionRole ? 48 : 32
        highlighted: select.highlightedIndex === option.index
        contentItem: Item {
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 2
                Text {
                    width: parent.width
                    text: select.textRole ? option.modelData[select.textRole] : option.modelData
                    color: Theme.popoverForeground
                    font.pixelSize: 14
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    visible: select.descriptionRole.length > 0
                    text: visible ? option.modelData[select.descriptionRole] : ""
                    color: Theme.mutedForeground
                    font.pixelSize: 12
                    elide: Text.ElideRight
                }
            }
        }
        background: Rectangle { radius: 6; color: option.highlighted ? Theme.accent : "transparent" }
    }
    // qmllint enable unqualified
    popup: Popup {
        y: select.height + 4
        width: select.width
        padding: 4
        implicitHeight: Math.min(contentItem.implicitHeight + 8, 320)
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: select.popup.visible ? select.delegateModel : null
            currentIndex: select.highlightedIndex
        }
        background: Rectangle { radius: 10; color: Theme.popover; border.width: 1; border.color: Theme.border }
    }
}
