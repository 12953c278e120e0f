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
            onPlayerRequested: (session) => stack.push(playerPage, { session: session })
            onEpgMatchingRequested: stack.push(epgMatchingPage)
        }
    }

    Component {
        id: playerPage
        PlayerPage { onBackRequested: StackView.view.pop() }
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
