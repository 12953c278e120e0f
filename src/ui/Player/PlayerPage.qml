import QtQuick
import QtQuick.Controls
import Quorvel.Controls
import Quorvel.Player
import Quorvel.Providers

// The full-window screen on which channels play. It opens the channel
// browser after its first frame, switches channels with Page Up / Page Down,
// goes back to the previous channel with Backspace and shows start failures
// in a dialog. The work is PlayerPageController's.
FocusScope {
    id: page
    objectName: "playerPage"

    required property PlayerSession session
    // The last view state the channel browser reported; handed back at each opening.
    property var browserState: ({})

    signal backRequested()

    focus: true

    function openBrowser() {
        browser.show(page.browserState, pageController.currentChannelIndex, pageController.currentRoute)
    }

    WindowManager {
        id: windowManager
        window: page.Window.window
    }

    PlayerPageController {
        id: pageController
        objectName: "playerPageController"
        session: page.session
        windowManager: windowManager
        onPlaybackError: (message) => {
            errorDialog.message = message
            errorDialog.open()
        }
        onLeft: page.backRequested()
        onPlayerStarting: SubtitleTranslationProvider.resetSubtitleRendered()
    }

    VideoPlayerWithControls {
        id: view
        anchors.fill: parent
        focus: true
        controller: pageController.controller
        title: page.session ? page.session.sourceName : ""
        subtitleLine: pageController.channelName
        currentRoute: pageController.currentRoute
        routeTotal: pageController.routeTotal
        canSwitchEngine: pageController.canSwitchEngine
        playerEngine: pageController.playerEngine
        initializing: pageController.initializing
        windowManager: windowManager
        streamType: pageController.streamType
        onOpenBrowserRequested: page.openBrowser()
        onCloseRequested: {
            browser.close()
            pageController.leave()
        }
        onEngineChangeRequested: (engine) => pageController.changeEngine(engine)
        onRouteChangeRequested: (route) => pageController.changeRoute(route)
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_PageDown) {
            pageController.switchChannel(1)
            event.accepted = true
        } else if (event.key === Qt.Key_PageUp) {
            pageController.switchChannel(-1)
            event.accepted = true
        } else if (event.key === Qt.Key_Backspace) {
            pageController.switchToPrevious()
            event.accepted = true
        }
    }

    ChannelBrowser {
        id: browser
        session: page.session
        onChannelSelected: (channelIndex, route) => pageController.playChannel(channelIndex, route)
        onViewStateChanged: (state) => page.browserState = state
        onClosed: view.forceActiveFocus()
    }

    // Guide first, then the browser, once the page has been drawn.
    Connections {
        id: firstDraw
        target: page.Window.window
        function onFrameSwapped() {
            firstDraw.enabled = false
            pageController.preloadGuide()
            if (page.visible) {
                page.openBrowser()
                view.forceActiveFocus()
            }
        }
    }

    UiDialog {
        id: errorDialog
        objectName: "playbackErrorDialog"
        property string message
        title: qsTr("Playback Error")
        onClosed: view.forceActiveFocus()
        Label {
            objectName: "playbackErrorText"
            width: parent ? parent.width : implicitWidth
            text: qsTr("Cannot play this channel: ") + errorDialog.message
            wrapMode: Text.Wrap
            color: Theme.foreground
        }
        footerContent: UiButton {
            objectName: "playbackErrorOk"
            text: qsTr("OK")
            onClicked: errorDialog.close()
        }
    }
}
