import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quorvel.Controls
import Quorvel.Home
import Quorvel.Player
import Quorvel.Settings

// Everything below the window. Theme and texts are bindings, so a theme or
// language change repaints every screen at once.
Item {
    id: root
    objectName: "appRoot"

    readonly property T.ApplicationWindow window: ApplicationWindow.window

    Binding { target: root.window; property: "color"; value: Theme.background }
    Binding { target: root.window; property: "font.family"; value: Theme.fontFamily }
    Binding { target: root.window; property: "palette.window"; value: Theme.background }
    Binding { target: root.window; property: "palette.windowText"; value: Theme.foreground }
    Binding { target: root.window; property: "palette.base"; value: Theme.background }
    Binding { target: root.window; property: "palette.alternateBase"; value: Theme.muted }
    Binding { target: root.window; property: "palette.text"; value: Theme.foreground }
    Binding { target: root.window; property: "palette.button"; value: Theme.secondary }
    Binding { target: root.window; property: "palette.buttonText"; value: Theme.secondaryForeground }
    Binding { target: root.window; property: "palette.highlight"; value: Theme.primary }
    Binding { target: root.window; property: "palette.highlightedText"; value: Theme.primaryForeground }
    Binding { target: root.window; property: "palette.placeholderText"; value: Theme.mutedForeground }
    Binding { target: root.window; property: "palette.toolTipBase"; value: Theme.popover }
    Binding { target: root.window; property: "palette.toolTipText"; value: Theme.popoverForeground }
    Binding { target: root.window; property: "palette.mid"; value: Theme.border }
    Binding { target: root.window; property: "palette.light"; value: Theme.card }
    Binding { target: root.window; property: "palette.dark"; value: Theme.muted }

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent
        initialItem: HomePage {
            onPlayerRequested: (session) => root.openPlayer(session)
            onEpgMatchingRequested: stack.push(epgMatchingPage)
        }
    }

    // The player page is built a slice at a time between frames, so that
    // building it never holds the window; it is shown once complete. Until
    // then it belongs to `building`, outside the scene.
    property var playerIncubator: null
    QtObject { id: building }

    function openPlayer(session) {
        const incubator = playerPage.incubateObject(building, { session: session }, Qt.Asynchronous)
        root.playerIncubator = incubator
        const settle = (status) => {
            if (status === Component.Error && root.playerIncubator === incubator)
                root.playerIncubator = null
            if (status !== Component.Ready)
                return
            if (root.playerIncubator === incubator) {
                root.playerIncubator = null
                stack.push(incubator.object)
            } else {
                incubator.object.destroy() // a later opening took its place
            }
        }
        if (incubator.status === Component.Ready)
            settle(incubator.status)
        else
            incubator.onStatusChanged = settle
    }

    Component {
        id: playerPage
        PlayerPage {
            onBackRequested: StackView.view.pop()
            // Pushed as a made page, so the stack leaves it to us once it is off.
            StackView.onRemoved: destroy()
        }
    }

    Component {
        id: epgMatchingPage
        EPGMatchingSettingsPage {
            onBackRequested: StackView.view.pop()
        }
    }

    UiToastHost {
        parent: root.Overlay.overlay
    }
}
