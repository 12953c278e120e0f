import QtQuick
import QtQuick.Controls
import Quorvel.Controls
import Quorvel.Player
import Quorvel.Providers

// One channel's programme guide beside the channel list: a strip of days
// and the chosen day's programmes, the one on air highlighted and brought
// into view.
Item {
    id: panel
    objectName: "channelSchedulePanel"

    property string channelKey
    property string channelName

    signal closeRequested()

    // The next rebuild of the list brings the programme on air into view.
    property bool shouldScrollToCurrent: true

    ChannelScheduleModel {
        id: schedule
        objectName: "scheduleModel"
        guide: EPGProvider
        channelKey: panel.channelKey
        // Qt 6.4's qmllint cannot tell that Qt.callLater is a method.
        // qmllint disable
        onDatesChanged: {
            panel.shouldScrollToCurrent = true
            Qt.callLater(dateStrip.scrollToSelected)
        }
        onProgrammesChanged: Qt.callLater(panel.scrollToLive)
        // qmllint enable
    }

    function tabLabel(day) {
        if (day.kind === "today")
            return qsTr("Today")
        if (day.kind === "tomorrow")
            return qsTr("Tomorrow")
        return day.text
    }

    function scrollToLive() {
        if (!shouldScrollToCurrent || schedule.liveRow < 0 || programmeList.count === 0)
            return
        shouldScrollToCurrent = false
        const from = programmeList.contentY
        programmeList.positionViewAtIndex(schedule.liveRow, ListView.Beginning)
        const lowest = programmeList.originY
        const highest = Math.max(lowest, programmeList.originY + programmeList.contentHeight - programmeList.height)
        const target = Math.max(lowest, Math.min(highest, programmeList.contentY - programmeList.height * 0.3))
        programmeList.contentY = from
        listScroll.to = target
        listScroll.restart()
    }

    NumberAnimation { id: listScroll; target: programmeList; property: "contentY"; duration: 300; easing.type: Easing.InOutQuad }

    Rectangle { anchors.fill: parent; color: Theme.background }

    // Header
    Item {
        id: header
        width: parent.width
        height: 60
        Label {
            id: nameLabel
            objectName: "scheduleChannelName"
            x: 16
            y: 12
            width: parent.width - 16 - closeButton.width - 16
            text: panel.channelName
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: Theme.foreground
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Label {
            x: 16
            anchors.top: nameLabel.bottom
            anchors.topMargin: 2
            text: qsTr("Program Guide")
            font.pixelSize: 12
            color: Theme.mutedForeground
        }
        UiButton {
            id: closeButton
            objectName: "scheduleCloseButton"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            variant: "ghost"
            compact: true
            iconName: "x"
            accessibleName: qsTr("Close")
            onClicked: panel.closeRequested()
        }
    }

    // Date strip
    Item {
        id: stripBox
        anchors.top: header.bottom
        width: parent.width
        height: schedule.dates.length > 0 ? 48 : 0
        visible: height > 0

        ListView {
            id: dateStrip
            objectName: "dateStrip"
            anchors.fill: parent
            orientation: ListView.Horizontal
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: schedule.dates
            readonly property real maxOffset: Math.max(0, contentWidth - width)
            property bool showLeft: contentX - originX > 0
            property bool showRight: contentX - originX < maxOffset - 0.5

            function scrollTo(offset) {
                stripScroll.to = originX + Math.max(0, Math.min(maxOffset, offset))
                stripScroll.restart()
            }
            function scrollToSelected() {
                if (schedule.selectedIndex < 0 || width <= 0)
                    return
                scrollTo(schedule.selectedIndex * 90 - width / 2 + 45)
            }
            NumberAnimation { id: stripScroll; target: dateStrip; property: "contentX"; duration: 300; easing.type: Easing.InOutQuad }

            // qmllint disable unqualified
            delegate: Item {
                id: tab
                required property var modelData
                required property int index
                readonly property bool selected: index === schedule.selectedIndex
                objectName: "dateTab"
                property string label: panel.tabLabel(modelData)
                width: 90
                height: 48
                Accessible.role: Accessible.PageTab
                Accessible.name: label
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 4
                    radius: 6
                    color: tab.selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.10)
                                        : tabPointer.containsMouse ? Theme.accent : "transparent"
                }
                Column {
                    anchors.centerIn: parent
                    spacing: 2
                    UiIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "calendar"
                        size: 12
                        color: tab.selected ? Theme.primary : Theme.mutedForeground
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: tab.label
                        font.pixelSize: 11
                        font.weight: tab.selected ? Font.DemiBold : Font.Normal
                        color: tab.selected ? Theme.primary : Theme.foreground
                    }
                }
                MouseArea {
                    id: tabPointer
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        panel.shouldScrollToCurrent = true
                        schedule.selectedIndex = tab.index
                        Qt.callLater(dateStrip.scrollToSelected)
                    }
                }
            }
            // qmllint enable unqualified
        }

        // Scroll indicators, over a fade of the background into the strip.
        Item {
            visible: dateStrip.showLeft
            width: 40
            height: parent.height
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.background }
                    GradientStop { position: 1; color: "transparent" }
                }
            }
            UiIcon { anchors.centerIn: parent; name: "chevron-left"; size: 18 }
            MouseArea { anchors.fill: parent; onClicked: dateStrip.scrollTo(dateStrip.contentX - dateStrip.originX - 120) }
        }
        Item {
            visible: dateStrip.showRight
            anchors.right: parent.right
            width: 40
            height: parent.height
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: Theme.background }
                }
            }
            UiIcon { anchors.centerIn: parent; name: "chevron-right"; size: 18 }
            MouseArea { anchors.fill: parent; onClicked: dateStrip.scrollTo(dateStrip.contentX - dateStrip.originX + 120) }
        }
    }

    // Empty states
    Column {
        anchors.centerIn: programmeList
        spacing: 12
        visible: programmeList.count === 0
        UiIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: schedule.selectedIndex < 0 ? "calendar" : "monitor-off"
            size: 48
            color: Theme.mutedForeground
            opacity: schedule.selectedIndex < 0 ? 0.5 : 1
        }
        Label {
            objectName: "scheduleEmpty"
            anchors.horizontalCenter: parent.horizontalCenter
            text: schedule.selectedIndex < 0 ? qsTr("No program data for this channel") : qsTr("No programs for selected date")
            color: Theme.mutedForeground
        }
    }

    ListView {
        id: programmeList
        objectName: "programmeList"
        anchors.top: stripBox.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        model: schedule
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // qmllint disable unqualified
        delegate: Item {
            id: programmeRow
            required property string title
            required property string description
            required property string timeRange
            required property int duration
            required property bool live
            required property int progress
            objectName: "programmeRow"
            width: ListView.view.width
            height: rowColumn.implicitHeight + 24

            Rectangle {
                anchors.fill: parent
                color: programmeRow.live ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.05) : "transparent"
            }
            Rectangle { visible: programmeRow.live; width: 3; height: parent.height; color: Theme.primary }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.border }

            Column {
                id: rowColumn
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 4
                Row {
                    spacing: 6
                    UiIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: programmeRow.live ? "circle-play" : "clock"
                        size: 14
                        color: programmeRow.live ? Theme.primary : Theme.mutedForeground
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: programmeRow.timeRange
                        font.pixelSize: 12
                        font.weight: programmeRow.live ? Font.DemiBold : Font.Normal
                        color: programmeRow.live ? Theme.primary : Theme.mutedForeground
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: programmeRow.duration + qsTr(" min")
                        font.pixelSize: 11
                        color: Theme.mutedForeground
                        opacity: 0.7
                    }
                }
                Text {
                    width: parent.width
                    text: programmeRow.title
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    font.weight: programmeRow.live ? Font.DemiBold : Font.Medium
                    color: Theme.foreground
                }
                Text {
                    visible: programmeRow.description.length > 0
                    width: parent.width
                    text: programmeRow.description
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    lineHeight: 1.4
                    font.pixelSize: 12
                    color: Theme.mutedForeground
                }
                Rectangle {
                    visible: programmeRow.live
                    width: parent.width
                    height: 4
                    radius: 2
                    color: Theme.muted
                    Rectangle {
                        width: parent.width * Math.max(0, Math.min(100, programmeRow.progress)) / 100
                        height: parent.height
                        radius: 2
                        color: Theme.primary
                    }
                }
            }
        }
        // qmllint enable unqualified
    }
}
