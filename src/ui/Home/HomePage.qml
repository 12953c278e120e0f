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
        onCancelRequested: home.cancelOpening()
    }

    SettingsDialog { id: settingsDialog }
}
