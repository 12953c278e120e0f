import QtQuick
import QtQuick.Controls
import Quorvel.Controls
import Quorvel.Player
import Quorvel.Playback
import Quorvel.Subtitles

// The body of the player page: the controller's video, the loading cover
// until the first frame, and two floating bars that hide when the pointer
// rests. It keeps no playback state: everything comes from the controller,
// the page and the window manager.
FocusScope {
    id: view
    objectName: "videoPlayerWithControls"

    property PlayerController controller: null
    property string title
    property string subtitleLine
    property int currentRoute: 1
    // 0 without a current channel.
    property int routeTotal: 0
    property bool canSwitchEngine: false
    property string playerEngine: "mediaKit"
    property bool initializing: false
    property WindowManager windowManager: null
    // The current route's stream type; "mpd" (exactly) offers the subtitle settings.
    property string streamType

    signal openBrowserRequested()
    signal closeRequested()
    signal engineChangeRequested(string engine)
    signal routeChangeRequested(int route)

    // View state
    property bool controlsVisible: true
    readonly property bool fullScreen: windowManager !== null && windowManager.fullScreen
    readonly property bool pinned: windowManager !== null && windowManager.alwaysOnTop
    // Reported by the track selector and the volume control.
    property bool trackMenuHovered: false
    property bool volumeInUse: false
    // The controller publishes its first frame, so one reported before the
    // view was given the controller still counts.
    readonly property bool firstFrameShown: controller !== null && controller.firstFrameReported
    readonly property bool loadingShown: initializing || (controller !== null && !firstFrameShown)

    readonly property bool subtitlesOffered: controller !== null && streamType === "mpd"
    onSubtitlesOfferedChanged: {
        if (!subtitlesOffered) {
            subtitleDrawer.close()
            translationDialog.close()
        }
    }

    readonly property bool keepControls: trackMenuHovered || volumeInUse || topBar.menuOpen
                                         || topBar.hovered || bottomBar.hovered
    readonly property int hideDelay: 2000

    focus: true

    function _restartHideTimer() {
        hideTimer.stop()
        if (!keepControls)
            hideTimer.start()
    }

    onKeepControlsChanged: {
        if (keepControls)
            hideTimer.stop()
        else if (controlsVisible)
            hideTimer.start()
    }

    Component.onDestruction: hideTimer.stop()

    function _showControlsNow() {
        controlsVisible = true
        _restartHideTimer()
    }

    // Playback keys of desktop players: arrows skip and change the volume,
    // M mutes. Only with a controller and while no menu of the bars is open;
    // a focused text field takes its keys before they reach the view.
    readonly property real volumeStep: 0.05
    function _playbackKey(event) {
        if (controller === null || topBar.menuOpen)
            return false
        if ((event.modifiers & ~Qt.KeypadModifier) !== Qt.NoModifier)
            return false
        // Rounded so that repeated steps land on the slider's marks.
        const stepped = (direction) => Math.max(0, Math.min(1, Math.round((controller.volume + direction * volumeStep) * 100) / 100))
        switch (event.key) {
        case Qt.Key_Left:
            controller.skipBackward()
            break
        case Qt.Key_Right:
            controller.skipForward()
            break
        case Qt.Key_Up:
            controller.setVolume(stepped(1))
            break
        case Qt.Key_Down:
            controller.setVolume(stepped(-1))
            break
        case Qt.Key_M:
            controller.toggleMute()
            break
        default:
            return false
        }
        _showControlsNow()
        return true
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape && view.fullScreen) {
            view.windowManager.toggleFullScreen()
            event.accepted = true
        } else {
            event.accepted = view._playbackKey(event)
        }
    }

    Timer {
        id: hideTimer
        objectName: "controlsHideTimer"
        interval: view.hideDelay
        onTriggered: {
            if (view.visible && !view.keepControls)
                view.controlsVisible = false
        }
    }

    HoverHandler {
        id: viewHover
        // The scene repeats hover events at the same place after each frame
        // of video; only a real move counts.
        property point lastPosition: Qt.point(-1, -1)
        onPointChanged: {
            const at = point.scenePosition
            if (!hovered || (at.x === lastPosition.x && at.y === lastPosition.y))
                return
            lastPosition = Qt.point(at.x, at.y)
            view._showControlsNow()
        }
        onHoveredChanged: {
            if (!hovered)
                view._restartHideTimer()
        }
    }

    // 1. Video
    Rectangle {
        anchors.fill: parent
        color: "black"
    }
    Loader {
        id: video
        objectName: "videoLoader"
        anchors.fill: parent
        property PlayerController shown: null
        function follow() {
            if (view.controller === shown)
                return
            shown = view.controller
            // A new stream: its first line is asked for again.
            subtitles.lastText = ""
            if (shown)
                setSource(shown.buildPlayer(), { controller: shown })
            else
                source = ""
        }
        Connections {
            target: view
            function onControllerChanged() { video.follow() }
        }
        Component.onCompleted: follow()
    }
    // A web view takes the hover events over it for its page, so the view's
    // own handler never sees the pointer move there; this layer above the
    // video sees every move first and lets the events through.
    Item {
        anchors.fill: parent
        HoverHandler {
            property point lastPosition: Qt.point(-1, -1)
            onPointChanged: {
                const at = point.scenePosition
                if (!hovered || (at.x === lastPosition.x && at.y === lastPosition.y))
                    return
                lastPosition = Qt.point(at.x, at.y)
                view._showControlsNow()
            }
        }
    }
    // 2. Subtitles, above the video
    SubtitleOverlay {
        id: subtitles
        anchors.fill: parent
        visible: view.controller !== null && blocks.length > 0
        cues: view.controller ? view.controller.subtitleCues : []
    }
    DisplayKeepAwake { active: view.controller !== null && view.controller.isPlaying }

    // 3. Loading cover
    PlayerLoadingOverlay {
        anchors.fill: parent
        visible: view.loadingShown
    }

    // 4. Top bar
    PlayerTopBar {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        shown: view.controlsVisible
        title: view.title
        subtitleLine: view.subtitleLine
        currentRoute: view.currentRoute
        routeTotal: view.routeTotal
        canSwitchEngine: view.canSwitchEngine
        playerEngine: view.playerEngine
        controller: view.controller
        subtitlesOffered: view.subtitlesOffered
        onSubtitleSettingsRequested: subtitleDrawer.open()
        onSubtitleTranslationRequested: translationDialog.open()
        onTrackMenuHoverReported: (hovered) => view.trackMenuHovered = hovered
        onOpenBrowserRequested: view.openBrowserRequested()
        onCloseRequested: view.closeRequested()
        onEngineChangeRequested: (engine) => view.engineChangeRequested(engine)
        onRouteChangeRequested: (route) => view.routeChangeRequested(route)
    }

    // 5. Bottom bar
    PlayerBottomBar {
        id: bottomBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
        shown: view.controlsVisible
        controller: view.controller
        fullScreen: view.fullScreen
        pinned: view.pinned
        onVolumeUseReported: (inUse) => view.volumeInUse = inUse
        onPinToggleRequested: {
            if (view.windowManager)
                view.windowManager.setAlwaysOnTop(!view.pinned)
        }
        onFullScreenToggleRequested: {
            if (view.windowManager)
                view.windowManager.toggleFullScreen()
        }
    }

    // The subtitle style beside the playing video, so every change shows at once.
    Drawer {
        id: subtitleDrawer
        objectName: "subtitleDrawer"
        edge: Qt.RightEdge
        width: 400
        height: view.height
        interactive: view.subtitlesOffered
        dim: false
        background: Item {}
        onClosed: view.forceActiveFocus()
        SubtitleSettingsPanel {
            anchors.fill: parent
        }
    }

    SubtitleTranslationDialog {
        id: translationDialog
        objectName: "subtitleTranslationDialog"
        onClosed: view.forceActiveFocus()
    }
}
