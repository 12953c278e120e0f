import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel.Controls
import Quorvel.Player
import Quorvel.Playback

// The body of the player page: the controller's video, the loading cover
// until the first frame, and two floating bars that hide when the pointer
// rests. It keeps no playback state: everything comes from the controller
// and the page.
FocusScope {
    id: view
    objectName: "videoPlayerWithControls"

    property QtObject controller: null
    property string title
    property string subtitleLine
    property int currentRoute: 1
    // 0 without a current channel.
    property int routeTotal: 0
    property bool canSwitchEngine: false
    property string playerEngine: "mediaKit"
    property bool initializing: false
    property WindowManager windowManager: null

    signal openBrowserRequested()
    signal closeRequested()
    signal engineChangeRequested(string engine)
    signal routeChangeRequested(int route)

    // View state
    property bool controlsVisible: true
    property bool fullScreen: false
    property bool pinned: false
    property bool pinnedBeforeFullScreen: false
    // Reported by the track selector and the volume control once they exist.
    property bool trackMenuHovered: false
    property bool volumeInUse: false
    readonly property bool menuOpen: routeMenu.opened || engineMenu.opened
    readonly property bool barHovered: topBarHover.hovered || bottomBarHover.hovered
    // The controller publishes its first frame, so one reported before the
    // view was given the controller still counts.
    readonly property bool firstFrameShown: controller !== null && controller.firstFrameReported
    readonly property bool loadingShown: initializing || (controller !== null && !firstFrameShown)

    readonly property bool keepControls: trackMenuHovered || volumeInUse || menuOpen || barHovered
    readonly property int hideDelay: 2000

    focus: true

    function _restartHideTimer() {
        hideTimer.stop()
        if (!keepControls)
            hideTimer.start()
    }

    function _toggleFullScreen() {
        if (!windowManager)
            return
        const target = !fullScreen
        if (target) {
            pinnedBeforeFullScreen = windowManager.alwaysOnTop
            if (pinnedBeforeFullScreen) {
                windowManager.setAlwaysOnTop(false)
                pinned = false
            }
        }
        windowManager.setFullScreen(target)
        fullScreen = target
        if (!target && pinnedBeforeFullScreen) {
            windowManager.setAlwaysOnTop(true)
            pinned = true
        }
    }

    function _togglePin() {
        if (!windowManager)
            return
        windowManager.setAlwaysOnTop(!pinned)
        pinned = windowManager.alwaysOnTop
    }

    onKeepControlsChanged: {
        if (keepControls)
            hideTimer.stop()
        else if (controlsVisible)
            hideTimer.start()
    }

    Component.onCompleted: {
        if (windowManager) {
            fullScreen = windowManager.fullScreen
            pinned = windowManager.alwaysOnTop
        }
    }
    Component.onDestruction: hideTimer.stop()

    Connections {
        target: view.windowManager
        function onFullScreenChanged() {
            if (view.windowManager.fullScreen) {
                view.fullScreen = true
            } else {
                view.fullScreen = false
                if (view.pinnedBeforeFullScreen) {
                    view.windowManager.setAlwaysOnTop(true)
                    view.pinned = true
                }
            }
        }
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape && view.fullScreen) {
            view._toggleFullScreen()
            event.accepted = true
        } else {
            event.accepted = false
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
            view.controlsVisible = true
            view._restartHideTimer()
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
        property QtObject shown: null
        function follow() {
            if (view.controller === shown)
                return
            shown = view.controller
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
    DisplayKeepAwake { active: view.controller !== null && view.controller.isPlaying }

    // 3. Loading cover
    PlayerLoadingOverlay {
        anchors.fill: parent
        visible: view.loadingShown
    }

    // 4. Top bar
    Rectangle {
        id: topBar
        objectName: "topBar"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        height: topRow.implicitHeight + 20
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.4)
        opacity: view.controlsVisible ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        // Hovering a bar keeps the bars (keepControls).
        HoverHandler { id: topBarHover }

        RowLayout {
            id: topRow
            anchors { fill: parent; leftMargin: 12; rightMargin: 12; topMargin: 10; bottomMargin: 10 }
            spacing: 8

            PlayerBarButton {
                objectName: "browserButton"
                iconName: "menu"
                toolTip: qsTr("Channels")
                onClicked: view.openBrowserRequested()
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "playerTitle"
                    Layout.fillWidth: true
                    text: view.title
                    color: "white"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "playerSubtitle"
                    Layout.fillWidth: true
                    visible: view.subtitleLine.length > 0
                    text: view.subtitleLine
                    color: Qt.rgba(1, 1, 1, 0.8)
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            AbstractButton {
                id: routeButton
                objectName: "routeButton"
                visible: view.routeTotal > 1
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                padding: 8
                implicitHeight: 40
                Accessible.role: Accessible.Button
                Accessible.name: routeLabel.text
                onClicked: routeMenu.opened ? routeMenu.close() : routeMenu.open()
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                background: Rectangle {
                    radius: 6
                    color: routeButton.hovered ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
                }
                contentItem: Row {
                    spacing: 4
                    UiIcon { anchors.verticalCenter: parent.verticalCenter; name: "route"; color: "white"; size: 20 }
                    Text {
                        id: routeLabel
                        objectName: "routeLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Route") + view.currentRoute
                        color: "white"
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                }
                PlayerToolTip {
                    visible: routeButton.hovered && !routeMenu.opened
                    text: qsTr("Switch Route")
                }
                PlayerChoiceMenu {
                    id: routeMenu
                    objectName: "routeMenu"
                    y: routeButton.height + 4
                    currentValue: view.currentRoute
                    choices: {
                        const out = []
                        for (let n = 1; n <= view.routeTotal; ++n)
                            out.push({ text: qsTr("Route") + n, value: n })
                        return out
                    }
                    onChosen: (value) => {
                        if (value !== view.currentRoute)
                            view.routeChangeRequested(value)
                    }
                }
            }
            PlayerBarButton {
                id: engineButton
                objectName: "engineButton"
                visible: view.canSwitchEngine
                iconName: "monitor-cog"
                toolTip: engineMenu.opened ? "" : qsTr("Switch Player")
                onClicked: engineMenu.opened ? engineMenu.close() : engineMenu.open()
                PlayerChoiceMenu {
                    id: engineMenu
                    objectName: "engineMenu"
                    y: engineButton.height + 4
                    currentValue: view.playerEngine
                    choices: [{ text: "MPV", value: "mediaKit" }, { text: "VLC", value: "vlc" }]
                    onChosen: (value) => {
                        if (value !== view.playerEngine)
                            view.engineChangeRequested(value)
                    }
                }
            }
            // The track selector and the subtitle buttons take their places here.
            PlayerBarButton {
                objectName: "closeButton"
                iconName: "x"
                toolTip: qsTr("Close")
                onClicked: view.closeRequested()
            }
        }
    }

    // 5. Bottom bar
    Rectangle {
        id: bottomBar
        objectName: "bottomBar"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
        height: bottomRow.implicitHeight + 24
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.4)
        opacity: view.controlsVisible && view.controller !== null ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        // Hovering a bar keeps the bars (keepControls).
        HoverHandler { id: bottomBarHover }

        RowLayout {
            id: bottomRow
            anchors { fill: parent; margins: 12 }
            spacing: 12
            // The seek bar and the volume control take their places here.
            Item { Layout.fillWidth: true; implicitHeight: 40 }
            PlayerBarButton {
                objectName: "pinButton"
                visible: !view.fullScreen
                iconName: "pin"
                iconColor: view.pinned ? Theme.success : "white"
                toolTip: view.pinned ? qsTr("Unpin Window") : qsTr("Pin Window")
                onClicked: view._togglePin()
            }
            PlayerBarButton {
                objectName: "fullScreenButton"
                iconName: view.fullScreen ? "minimize" : "maximize"
                toolTip: view.fullScreen ? qsTr("Exit Fullscreen") : qsTr("Fullscreen")
                onClicked: view._toggleFullScreen()
            }
        }
    }
}
