import QtQuick
import QtQuick.Controls
import Quorvel.Controls
import Quorvel.Player
import Quorvel.Providers

// The channel picker, a drawer over the left edge: groups, then the
// group's channels with the programme on air and a search above them, and
// on request one channel's schedule. It keeps nothing between openings: every
// view change is reported so the page can hand the same view back to show().
// Typing anywhere in it searches; Ctrl+F goes to the search field, Escape
// clears it (and closes the drawer when it is empty).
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
    readonly property string favouritesKey: "__FAVOURITES__"
    readonly property string recentKey: "__RECENT__"

    width: detailShown ? 851 : 501
    height: parent ? parent.height : 0
    Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.01) }
    // Opens only through show(), which brings the view state.
    dragMargin: 0
    focus: true
    onOpened: contentItem.forceActiveFocus()

    function groupLabel(key) {
        if (key === allChannelsKey)
            return qsTr("All Channels")
        if (key === favouritesKey)
            return qsTr("Favourites")
        if (key === recentKey)
            return qsTr("Recent")
        if (key === "")
            return qsTr("Uncategorized")
        return key
    }

    function show(state, currentChannelIndex, currentRoute) {
        const s = state || {}
        restoring = true
        browserModel.searchText = ""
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

    function toggleFavourite(channelIndex) {
        browserModel.setFavourite(channelIndex, !browserModel.isFavourite(channelIndex))
    }

    function openRowMenu(channelIndex, target, x, y) {
        rowMenu.channelIndex = channelIndex
        rowMenu.favourite = browserModel.isFavourite(channelIndex)
        rowMenu.popup(target, x, y)
    }

    // The keyboard's row: the current one of the channel list.
    function currentChannelIndex() {
        if ((channelList.currentIndex < 0 || channelList.currentIndex >= channelList.count) && channelList.count > 0)
            channelList.currentIndex = 0
        return browserModel.channels.channelIndexAt(channelList.currentIndex)
    }

    function moveCurrent(step) {
        if (channelList.count === 0)
            return
        channelList.currentIndex = Math.max(0, Math.min(channelList.count - 1, channelList.currentIndex + step))
        channelList.positionViewAtIndex(channelList.currentIndex, ListView.Contain)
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
        markColor: Theme.primary
    }

    // Plain anchors, not layouts: the lists get their size at once, so
    // show() can put back the scroll offsets before the first frame. show()
    // reaches the lists by id, so the content has to be built at once anyway.
    // qmllint disable deferred-property-id
    contentItem: FocusScope {
        id: content
        focus: true
        Keys.onShortcutOverride: (event) => event.accepted = event.key === Qt.Key_Escape && browserModel.searchText.length > 0
        // Printable keys start a search; the keys of the field work from anywhere.
        Keys.onPressed: (event) => {
            if (event.matches(StandardKey.Find)) {
                searchField.forceActiveFocus()
                searchField.selectAll()
                event.accepted = true
                return
            }
            if (searchField.activeFocus)
                return
            if (event.text.length > 0 && event.text.charCodeAt(0) >= 32
                    && !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))) {
                searchField.forceActiveFocus()
                searchField.insert(searchField.cursorPosition, event.text)
                event.accepted = true
                return
            }
            searchField.handleKey(event)
        }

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
            UiTextField {
                id: searchField
                objectName: "channelSearchField"
                anchors.top: channelHeader.bottom
                x: 12
                width: parent.width - 24
                leftPadding: 34
                rightPadding: clearSearch.visible ? 34 : 12
                placeholderText: qsTr("Search channels")
                accessibleName: qsTr("Search channels")
                onTextEdited: browserModel.searchText = text
                Keys.onShortcutOverride: (event) => event.accepted = event.key === Qt.Key_Escape && text.length > 0
                Connections {
                    target: browserModel
                    function onSearchTextChanged() {
                        if (searchField.text !== browserModel.searchText)
                            searchField.text = browserModel.searchText
                    }
                }
                Keys.onPressed: (event) => handleKey(event)

                // Escape empties the search first; on an empty one it goes to the drawer.
                function handleKey(event) {
                    if (event.key === Qt.Key_Escape && browserModel.searchText.length > 0) {
                        browserModel.searchText = ""
                        event.accepted = true
                    } else if (event.key === Qt.Key_Down) {
                        browser.moveCurrent(1)
                        event.accepted = true
                    } else if (event.key === Qt.Key_Up) {
                        browser.moveCurrent(-1)
                        event.accepted = true
                    } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                        const channel = browser.currentChannelIndex()
                        if (channel >= 0)
                            browser.pick(channel, 1)
                        event.accepted = true
                    } else if (event.key === Qt.Key_D && (event.modifiers & Qt.ControlModifier)) {
                        const channel = browser.currentChannelIndex()
                        if (channel >= 0)
                            browser.toggleFavourite(channel)
                        event.accepted = true
                    } else if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
                        const channel = browser.currentChannelIndex()
                        const row = channelList.currentItem
                        if (channel >= 0 && row)
                            browser.openRowMenu(channel, row, 48, row.height / 2)
                        event.accepted = true
                    }
                }

                UiIcon {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    size: 16
                    color: Theme.mutedForeground
                }
                Item {
                    id: clearSearch
                    objectName: "clearSearchButton"
                    visible: searchField.text.length > 0
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Clear search")
                    Accessible.onPressAction: browserModel.searchText = ""
                    UiIcon {
                        anchors.centerIn: parent
                        name: "x"
                        size: 14
                        color: Theme.mutedForeground
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            browserModel.searchText = ""
                            searchField.forceActiveFocus()
                        }
                    }
                }
            }
            Label {
                objectName: "noChannels"
                anchors.centerIn: channelList
                visible: channelList.count === 0 && !browserModel.searching
                text: browserModel.searchText.trim().length > 0 ? qsTr("No matching channels") : qsTr("No channels")
                color: Theme.mutedForeground
            }
            ListView {
                id: channelList
                objectName: "channelList"
                anchors.top: searchField.bottom
                anchors.topMargin: 8
                anchors.bottom: parent.bottom
                width: parent.width
                clip: true
                model: browserModel.channels
                reuseItems: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                onContentYChanged: if (browser.opened) browser.reportState()
                highlightMoveDuration: 0
                highlightFollowsCurrentItem: true
                // Ids of this document inside a component: qmllint 6.4 cannot tie a
                // component to its document (pragma ComponentBehavior comes with Qt 6.5).
                // qmllint disable unqualified
                // The keyboard's row, while the keys go to the search.
                highlight: Rectangle {
                    visible: searchField.activeFocus
                    color: "transparent"
                    border.width: 2
                    border.color: Theme.ring
                    radius: 4
                    z: 2
                }
                delegate: ChannelRow {
                    id: channelRow
                    width: ListView.view.width
                    guideLoaded: EPGProvider.isLoaded
                    scheduleOpen: browser.detailShown && browser.detailChannel >= 0
                                  && browserModel.channelName(browser.detailChannel) === name
                    onActivated: browser.pick(channelIndex, 1)
                    onScheduleRequested: browser.toggleSchedule(channelIndex)
                    onFavouriteToggled: browser.toggleFavourite(channelIndex)
                    onMenuRequested: (x, y) => browser.openRowMenu(channelIndex, channelRow, x, y)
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

    UiMenu {
        id: rowMenu
        objectName: "channelMenu"
        property int channelIndex: -1
        property bool favourite: false
        UiMenuItem {
            objectName: "playMenuItem"
            text: qsTr("Play")
            iconName: "play"
            onTriggered: browser.pick(rowMenu.channelIndex, 1)
        }
        UiMenuItem {
            objectName: "favouriteMenuItem"
            text: rowMenu.favourite ? qsTr("Remove from Favourites") : qsTr("Add to Favourites")
            iconName: "star"
            onTriggered: browser.toggleFavourite(rowMenu.channelIndex)
        }
    }

    RouteChooserSheet {
        id: routeSheet
        parent: browser.parent
        browserModel: browserModel
        onRouteChosen: (channelIndex, route) => browser.pick(channelIndex, route)
    }
}
