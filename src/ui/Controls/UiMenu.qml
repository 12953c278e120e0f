import QtQuick
import QtQuick.Controls

// A drop-down menu in the popover colours. Fill it with UiMenuItem. At
// least 200 wide, wider when an item's text needs it.
Menu {
    id: menu
    padding: 4
    implicitWidth: {
        let widest = 200 - leftPadding - rightPadding
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i)
            if (entry)
                widest = Math.max(widest, entry.implicitWidth)
        }
        return widest + leftPadding + rightPadding
    }
    background: Rectangle {
        implicitWidth: 200
        radius: 10
        color: Theme.popover
        border.width: 1
        border.color: Theme.border
    }
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 100 } }
}
