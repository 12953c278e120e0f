import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel.Controls
import Quorvel.Player
import Quorvel.Playback
import Quorvel.Providers

// The player's top bar: channel browser button, source and channel names,
// route and engine menus, track menu, close button. While the pointer is on it or one of
// its menus is open, the view keeps the bars shown.
Rectangle {
    id: bar
    objectName: "topBar"

    property bool shown: true
    property string title
    property string subtitleLine
    property int currentRoute: 1
    // 0 without a current channel.
    property int routeTotal: 0
    property bool canSwitchEngine: false
    property string playerEngine: "mediaKit"
    property PlayerController controller: null
    property bool subtitlesOffered: false

    readonly property bool hovered: barHover.hovered
    readonly property bool menuOpen: routeMenu.opened || engineMenu.opened || trackSelect.menuOpen

    signal openBrowserRequested()
    signal closeRequested()
    signal engineChangeRequested(string engine)
    signal routeChangeRequested(int route)
    signal trackMenuHoverReported(bool hovered)
    signal subtitleSettingsRequested()
    signal subtitleTranslationRequested()

    height: topRow.implicitHeight + 20
    radius: 8
    color: Qt.rgba(0, 0, 0, 0.4)
    opacity: bar.shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 150 } }

    HoverHandler { id: barHover }

    RowLayout {
        id: topRow
        anchors { fill: parent; leftMargin: 12; rightMargin: 12; topMargin: 10; bottomMargin: 10 }
        spacing: 8

        PlayerBarButton {
            objectName: "browserButton"
            iconName: "menu"
            toolTip: qsTr("Channels")
            onClicked: bar.openBrowserRequested()
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: "playerTitle"
                Layout.fillWidth: true
                text: bar.title
                color: "white"
                font.pixelSize: 14
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "playerSubtitle"
                Layout.fillWidth: true
                visible: bar.subtitleLine.length > 0
                text: bar.subtitleLine
                color: Qt.rgba(1, 1, 1, 0.8)
                font.pixelSize: 12
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        AbstractButton {
            id: routeButton
            objectName: "routeButton"
            visible: bar.routeTotal > 1
            hoverEnabled: true
            focusPolicy: Qt.NoFocus
            padding: 8
            implicitHeight: 40
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Route") + bar.currentRoute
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
                    objectName: "routeLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Route") + bar.currentRoute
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
                currentValue: bar.currentRoute
                choices: {
                    const out = []
                    for (let n = 1; n <= bar.routeTotal; ++n)
                        out.push({ text: qsTr("Route") + n, value: n })
                    return out
                }
                onChosen: (value) => {
                    if (value !== bar.currentRoute)
                        bar.routeChangeRequested(value)
                }
            }
        }
        PlayerBarButton {
            id: engineButton
            objectName: "engineButton"
            visible: bar.canSwitchEngine
            iconName: "monitor-cog"
            toolTip: engineMenu.opened ? "" : qsTr("Switch Player")
            onClicked: engineMenu.opened ? engineMenu.close() : engineMenu.open()
            PlayerChoiceMenu {
                id: engineMenu
                objectName: "engineMenu"
                y: engineButton.height + 4
                currentValue: bar.playerEngine
                choices: [{ text: "MPV", value: "mediaKit" }, { text: "VLC", value: "vlc" }]
                onChosen: (value) => {
                    if (value !== bar.playerEngine)
                        bar.engineChangeRequested(value)
                }
            }
        }
        TrackSelect {
            id: trackSelect
            available: bar.controller ? bar.controller.availableTracks : PlayerControlRules.noTracks()
            current: bar.controller ? bar.controller.currentTracks : PlayerControlRules.noSelection()
            onTrackSelected: (type, id) => bar.controller.selectTrack(type, id)
            onHoverReported: (hovered) => bar.trackMenuHoverReported(hovered)
        }
        // Offered once a subtitle has been drawn on this stream.
        PlayerBarButton {
            objectName: "subtitleTranslationButton"
            visible: bar.subtitlesOffered && SubtitleTranslationProvider.hasRenderedSubtitle
            iconName: "languages"
            iconFilled: SubtitleTranslationProvider.isEnabled
            iconColor: SubtitleTranslationProvider.isEnabled ? "#69F0AE" : "white"
            toolTip: qsTr("Subtitle Translation")
            onClicked: bar.subtitleTranslationRequested()
        }
        PlayerBarButton {
            objectName: "subtitleSettingsButton"
            visible: bar.subtitlesOffered
            iconName: "subtitles"
            toolTip: qsTr("Subtitle Settings")
            onClicked: bar.subtitleSettingsRequested()
        }
        PlayerBarButton {
            objectName: "closeButton"
            iconName: "x"
            toolTip: qsTr("Close")
            onClicked: bar.closeRequested()
        }
    }
}
