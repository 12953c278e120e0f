import QtQuick
import QtQuick.Controls
import Quorvel.Controls
import Quorvel.Home
import Quorvel.Settings
import QtQuick.Shapes

// The first screen: top bar over the user's sources.
Page {
    id: page
    objectName: "homePage"

    // Asks the window to open the player for a loaded source.
    signal playerRequested(var session)
    signal epgMatchingRequested()

    background: Shape {
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: page.width
                y2: page.height
                GradientStop { position: 0; color: Theme.dark ? "#0F172A" : "#F8FAFC" }
                GradientStop { position: 1; color: Theme.dark ? "#1E293B" : "#E2E8F0" }
            }
            startX: 0
            startY: 0
            PathLine { x: page.width; y: 0 }
            PathLine { x: page.width; y: page.height }
            PathLine { x: 0; y: page.height }
            PathLine { x: 0; y: 0 }
        }
    }

    property var pendingSession: null

    HomeController {
        id: home
        objectName: "homeController"
        onNotify: (kind, text) => kind === "success" ? Toasts.success(text) : Toasts.error(text)
        onBusyTextChanged: {
            if (busyText.length > 0) {
                busy.text = busyText
                busy.open()
            } else {
                busy.close()
            }
        }
        onSourceOpened: (session) => {
            page.pendingSession = session
            openTimer.start()
        }
    }
    // The loading dialog closes first; the player page follows a moment later.
    Timer {
        id: openTimer
        interval: 100
        onTriggered: {
            // The home page's notifications do not follow the user onto the player.
            Toasts.clear()
            page.playerRequested(page.pendingSession)
        }
    }

    Component.onCompleted: home.reload()

    header: TopAppBar {
        version: Qt.application.version
        onCreateRequested: (kind) => {
            sourceDialog.kind = kind
            sourceDialog.editRow = -1
            sourceDialog.open()
        }
        onEpgMatchingRequested: page.epgMatchingRequested()
        onSettingsRequested: settingsDialog.open()
    }

    UiSpinner {
        anchors.centerIn: parent
        visible: home.loading
        size: 24
    }

    M3USourceList {
        anchors.fill: parent
        visible: !home.loading
        model: home.sources
        onOpenRequested: (row) => home.openSource(row)
        onEditRequested: (row) => {
            sourceDialog.kind = home.kindOf(row)
            sourceDialog.editRow = row
            sourceDialog.open()
        }
        onDeleteRequested: (row) => home.deleteSource(row)
        onRefreshRequested: (row) => home.refreshCache(row)
    }

    CreateSourceDialog {
        id: sourceDialog
        sources: home.sources
        onStored: (name, edited) => {
            Toasts.success(edited ? qsTr("Source \"%1\" updated successfully").arg(name)
                                  : qsTr("Source \"%1\" created successfully").arg(name))
            home.reload()
        }
    }

    UiBusyDialog {
        id: busy
        cancellable: home.busyCancellable
        progress: home.busyProgress
        onCancelRequested: home.cancelOpening()
    }

    // The software renderer compiles a dialog's shaders the first time it
    // draws it, and the window waits meanwhile: the first opening of a source
    // froze for 100-150 ms. A copy of the loading dialog, outside the window
    // (drawn all the same), goes through its whole opening and closing once
    // the page is up, so that the real one finds them ready.
    Loader {
        id: busyWarmUp
        active: false
        // qmllint disable unqualified
        sourceComponent: UiBusyDialog {
            id: warmCopy
            objectName: "busyWarmUp"
            modal: false
            text: Qt.application.name
            cancellable: true
            focus: false
            // The popup keeps itself inside the window; a shift of its item does not,
            // and clicks where it would stand go through to the page.
            property Translate away: Translate { x: -2 * page.width }
            // The backdrop of the real one: the same colour, here inside.
            Rectangle { width: 40; height: 40; color: Qt.rgba(0, 0, 0, 0.5) }
            Connections {
                id: heldOpen
                target: page.Window.window
                enabled: false
                property int drawn: 0
                function onFrameSwapped() {
                    heldOpen.drawn += 1
                    if (heldOpen.drawn === 2) {
                        heldOpen.enabled = false
                        warmCopy.close()
                    }
                }
            }
            Component.onCompleted: {
                // qmllint disable property
                warmCopy.contentItem.parent.transform = [warmCopy.away]
                // qmllint enable property
                open()
            }
            onOpened: heldOpen.enabled = true
            onClosed: busyWarmUp.active = false
        }
        // qmllint enable unqualified
    }
    Connections {
        id: firstFrame
        target: page.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false
            busyWarmUp.active = true
        }
    }

    SettingsDialog { id: settingsDialog }
}
