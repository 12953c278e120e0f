import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel.Controls
import Quorvel.Player

// The channel picker, a drawer over the left edge: groups, then the
// group's channels. It reports every view change so the page can hand the
// same view back at the next opening.
UiDrawer {
    id: browser
    objectName: "channelBrowser"

    required property PlayerSession session
    // Handed in by the page at opening.
    property var initialState: ({})
    property int currentChannelIndex: -1
    property int currentRoute: 1

    signal channelSelected(int channelIndex, int route)
    signal viewStateChanged(var state)

    readonly property bool detailShown: false
    width: detailShown ? 851 : 501
    height: parent ? parent.height : 0
    Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.01) }

    property int selectedChannel: -1

    ChannelBrowserModel {
        id: model
        objectName: "channelBrowserModel"
    }

    function reportState() {
        viewStateChanged({
            group: model.selectedGroup,
            selectedChannel: browser.selectedChannel,
            groupOffset: groupList.contentY - groupList.originY,
            channelOffset: channelList.contentY - channelList.originY
        })
    }

    onAboutToShow: {
        model.session = browser.session
        model.selectGroup(initialState.group !== undefined ? initialState.group : "__ALL_CHANNELS__")
        selectedChannel = initialState.selectedChannel !== undefined ? initialState.selectedChannel : -1
        model.setPlaying(currentChannelIndex, currentRoute)
        groupList.contentY = groupList.originY + (initialState.groupOffset || 0)
        channelList.contentY = channelList.originY + (initialState.channelOffset || 0)
    }

    contentItem: RowLayout {
        spacing: 0

        // Group column
        ColumnLayout {
            Layout.preferredWidth: 200
            Layout.fillHeight: true
            spacing: 0
            ColumnLayout {
                Layout.margins: 16
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: browser.session ? browser.session.sourceName : ""
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: Theme.foreground
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "groupCount"
                    text: qsTr("%1 groups").arg(groupList.count)
                    font.pixelSize: 12
                    color: Theme.mutedForeground
                }
            }
            ListView {
                id: groupList
                objectName: "groupList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: model.groups
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                onMovementEnded: browser.reportState()
                delegate: ItemDelegate {
                    id: groupRow
                    required property string groupKey
                    required property string label
                    required property int channelCount
                    required property bool selected
                    objectName: "groupRow"
                    width: ListView.view.width
                    height: 40
                    Accessible.name: label
                    onClicked: {
                        browser.selectedChannel = -1
                        model.selectGroup(groupKey)
                        channelList.contentY = channelList.originY
                        browser.reportState()
                    }
                    background: Rectangle {
                        color: groupRow.selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.10)
                                                 : groupRow.hovered ? Theme.accent : "transparent"
                    }
                    contentItem: RowLayout {
                        spacing: 8
                        Label {
                            Layout.fillWidth: true
                            text: groupRow.label
                            elide: Text.ElideRight
                            font.pixelSize: 14
                            font.weight: groupRow.selected ? Font.DemiBold : Font.Normal
                            color: groupRow.selected ? Theme.primary : Theme.foreground
                        }
                        Label {
                            text: groupRow.channelCount
                            font.pixelSize: 12
                            color: Theme.mutedForeground
                        }
                    }
                }
            }
        }

        Rectangle { Layout.preferredWidth: 1; Layout.fillHeight: true; color: Theme.border }

        // Channel column
        ColumnLayout {
            Layout.preferredWidth: 300
            Layout.fillHeight: true
            spacing: 0
            ColumnLayout {
                Layout.margins: 16
                spacing: 2
                Label {
                    objectName: "selectedGroupLabel"
                    Layout.fillWidth: true
                    text: model.selectedGroup.length > 0 || model.selectedGroupLabel.length > 0
                          ? model.selectedGroupLabel : qsTr("Select Group")
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: Theme.foreground
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "channelCount"
                    text: qsTr("%1 channels").arg(channelList.count)
                    font.pixelSize: 12
                    color: Theme.mutedForeground
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Label {
                    anchors.centerIn: parent
                    visible: channelList.count === 0
                    text: qsTr("No channels")
                    color: Theme.mutedForeground
                }
                ListView {
                    id: channelList
                    objectName: "channelList"
                    anchors.fill: parent
                    clip: true
                    model: model.channels
                    reuseItems: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    onMovementEnded: browser.reportState()
                    delegate: ChannelRow {
                        width: ListView.view.width
                        onActivated: {
                            browser.selectedChannel = channelIndex
                            browser.reportState()
                            browser.channelSelected(channelIndex, 1)
                            browser.close()
                        }
                        onRoutesRequested: {
                            if (routeCount < 2)
                                return
                            routeSheet.channelIndex = channelIndex
                            routeSheet.open()
                        }
                    }
                }
            }
        }
        Item { Layout.fillWidth: true }
    }

    RouteChooserSheet {
        id: routeSheet
        parent: browser.parent
        browserModel: model
        onRouteChosen: (channelIndex, route) => {
            browser.selectedChannel = channelIndex
            browser.reportState()
            browser.channelSelected(channelIndex, route)
            browser.close()
        }
    }
}
