import QtQuick
import QtQuick.Controls
import Quorvel.Controls
import Quorvel.Player
import Quorvel.Providers

// The channel picker, a drawer over the left edge: groups, then the
// group's channels with the programme on air, and on request one channel's
// schedule. It keeps nothing between openings: every view change is
// reported so the page can hand the same view back to show().
UiDrawer {
    id: browser
    objectName: "channelBrowser"

    property PlayerSession session: null

    signal channelSelected(int channelIndex, int route)
    signal viewStateChanged(var state)

    // Channel indices into the session's channels, -1 for none.
    property int selectedChannel: -1
    // The channel whose schedule the third column shows.
    property int detailChannel: -1
    property bool detailShown: false

    // Set while show() lays the view out, so the restore itself is not reported.
    property bool restoring: false

    readonly property string allChannelsKey: "__ALL_CHANNELS__"

    width: detailShown ? 851 : 501
    height: parent ? parent.height : 0
    Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.01) }
    // Opens only through show(), which brings the view state.
    dragMargin: 0

    function groupLabel(key) {
        if (key === allChannelsKey)
            return qsTr("All Channels")
        if (key === "")
            return qsTr("Uncategorized")
        return key
    }

    function show(state, currentChannelIndex, currentRoute) {
        const s = state || {}
        restoring = true
        browserModel.selectGroup(typeof s.group === "string" ? s.group : allChannelsKey)
        selectedChannel = typeof s.selectedChannel === "number" ? s.selectedChannel : -1
        detailChannel = typeof s.detailChannel === "number" ? s.detailChannel : -1
        detailShown = s.detailShown === true
        browserModel.setPlaying(currentChannelIndex === undefined ? -1 : currentChannelIndex,
                                currentRoute === undefined ? 1 : currentRoute)
        groupList.forceLayout()
        channelList.forceLayout()
        groupList.contentY = groupList.originY + (s.groupOffset || 0)
        channelList.contentY = channelList.originY + (s.channelOffset || 0)
        restoring = false
        open()
    }

    function reportState() {
        if (restoring)
            return
        viewStateChanged({
            group: browserModel.selectedGroup,
            selectedChannel: selectedChannel,
            detailChannel: detailChannel,
            detailShown: detailShown,
            groupOffset: groupList.contentY - groupList.originY,
            channelOffset: channelList.contentY - channelList.originY
        })
    }

    function pick(channelIndex, route) {
        selectedChannel = channelIndex
        reportState()
        channelSelected(channelIndex, route)
        close()
    }

    // Opens the schedule of the channel, or closes it when it is the one open.
    function toggleSchedule(channelIndex) {
        const name = browserModel.channelName(channelIndex)
        if (detailShown && detailChannel >= 0 && browserModel.channelName(detailChannel) === name) {
            detailShown = false
        } else {
            detailChannel = channelIndex
            detailShown = true
        }
        reportState()
    }

    function closeSchedule() {
        detailShown = false
        detailChannel = -1
        reportState()
    }

    ChannelBrowserModel {
        id: browserModel
        objectName: "channelBrowserModel"
        session: browser.session
        guide: EPGProvider
    }

    // Plain anchors, not layouts: the lists get their size at once, so
    // show() can put back the scroll offsets before the first frame. show()
    // reaches the lists by id, so the content has to be built at once anyway.
    // qmllint disable deferred-property-id
    contentItem: Item {
        // Group column
        Item {
            id: groupColumn
            width: 200
            height: parent.height
            Item {
                id: groupHeader
                width: parent.width
                height: 68
                Label {
                    id: sourceName
                    objectName: "sourceName"
                    x: 16
                    y: 16
                    width: parent.width - 32
                    text: browser.session ? browser.session.sourceName : ""
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: Theme.foreground
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Label {
                    objectName: "groupCount"
                    x: 16
                    anchors.top: sourceName.bottom
                    anchors.topMargin: 2
                    text: qsTr("%1 groups").arg(groupList.count)
                    font.pixelSize: 12
                    color: Theme.mutedForeground
                }
            }
            ListView {
                id: groupList
                objectName: "groupList"
                anchors.top: groupHeader.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                clip: true
                model: browserModel.groups
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                onContentYChanged: if (browser.opened) browser.reportState()
                // Ids of this document inside a component: qmllint 6.4 cannot tie a
                // component to its document (pragma ComponentBehavior comes with Qt 6.5).
                // qmllint disable unqualified
                delegate: Item {
                    id: groupRow
                    required property string groupKey
                    required property int channelCount
                    required property bool selected
                    readonly property string label: browser.groupLabel(groupKey)
                    objectName: "groupRow"
                    width: ListView.view.width
                    height: 40
                    Accessible.role: Accessible.Button
                    Accessible.name: label
                    Accessible.onPressAction: choose()

                    function choose() {
                        browser.selectedChannel = -1
                        browser.restoring = true
                        browserModel.selectGroup(groupKey)
                        channelList.contentY = channelList.originY
                        browser.restoring = false
                        browser.reportState()
                    }

                    Rectangle {
                        anchors.fill: parent
                        color: groupRow.selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.10)
                                                 : groupPointer.containsMouse ? Theme.accent : "transparent"
                    }
                    MouseArea {
                        id: groupPointer
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: groupRow.choose()
                    }
                    Text {
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.right: groupCountText.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: groupRow.label
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 14
                        font.weight: groupRow.selected ? Font.DemiBold : Font.Normal
                        color: groupRow.selected ? Theme.primary : Theme.foreground
                    }
                    Text {
                        id: groupCountText
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: groupRow.channelCount
                        font.pixelSize: 12
                        color: Theme.mutedForeground
                    }
                }
                // qmllint enable unqualified
            }
        }

        Rectangle { x: 200; width: 1; height: parent.height; color: Theme.border }

        // Channel column
        Item {
            x: 201
            width: 300
            height: parent.height
            Item {
                id: channelHeader
                width: parent.width
                height: 68
                Label {
                    id: groupTitle
                    objectName: "channelHeader"
                    x: 16
                    y: 16
                    width: parent.width - 32
                    text: browserModel.session ? browser.groupLabel(browserModel.selectedGroup) : qsTr("Select Group")
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: Theme.foreground
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Label {
                    objectName: "channelCount"
                    x: 16
                    anchors.top: groupTitle.bottom
                    anchors.topMargin: 2
                    text: qsTr("%1 channels").arg(channelList.count)
                    font.pixelSize: 12
                    color: Theme.mutedForeground
                }
            }
            Label {
                objectName: "noChannels"
                anchors.centerIn: channelList
                visible: channelList.count === 0
                text: qsTr("No channels")
                color: Theme.mutedForeground
            }
            ListView {
                id: channelList
                objectName: "channelList"
                anchors.top: channelHeader.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                clip: true
                model: browserModel.channels
                reuseItems: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                onContentYChanged: if (browser.opened) browser.reportState()
                // Ids of this document inside a component: qmllint 6.4 cannot tie a
                // component to its document (pragma ComponentBehavior comes with Qt 6.5).
                // qmllint disable unqualified
                delegate: ChannelRow {
                    width: ListView.view.width
                    guideLoaded: EPGProvider.isLoaded
                    scheduleOpen: browser.detailShown && browser.detailChannel >= 0
                                  && browserModel.channelName(browser.detailChannel) === name
                    onActivated: browser.pick(channelIndex, 1)
                    onScheduleRequested: browser.toggleSchedule(channelIndex)
                    onRoutesRequested: {
                        if (routeCount < 2)
                            return
                        routeSheet.channelIndex = channelIndex
                        routeSheet.open()
                    }
                }
                // qmllint enable unqualified
            }
        }
        Rectangle { x: 501; width: 1; height: parent.height; color: Theme.border; visible: scheduleLoader.active }

        Loader {
            id: scheduleLoader
            x: 502
            width: 349
            height: parent.height
            clip: true
            active: browser.detailShown && browser.detailChannel >= 0
            // qmllint disable unqualified
            sourceComponent: ChannelSchedulePanel {
                channelKey: browserModel.channelKey(browser.detailChannel)
                channelName: browserModel.channelName(browser.detailChannel)
                onCloseRequested: browser.closeSchedule()
            }
            // qmllint enable unqualified
        }
    }
    // qmllint enable deferred-property-id

    RouteChooserSheet {
        id: routeSheet
        parent: browser.parent
        browserModel: browserModel
        onRouteChosen: (channelIndex, route) => browser.pick(channelIndex, route)
    }
}
