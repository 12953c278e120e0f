import QtQuick
import Quorvel.Controls

// One channel of the browser: logo, name, route count, favourite star,
// playing highlight, and from the guide the programme on air with its
// progress and a button for the channel's schedule. Kept to plain items: a
// screenful of rows is made at every opening.
Item {
    id: row
    objectName: "channelRow"
    required property string name
    required property string logo
    required property int routeCount
    required property bool playing
    required property int channelIndex
    required property string programmeTitle
    required property int programmeProgress
    property bool guideLoaded: false
    // This channel's schedule is the one open beside the list.
    property bool scheduleOpen: false
    required property bool favourite
    // The name with the searched part marked, "" when there is none.
    required property string nameMarkup

    readonly property bool hasProgramme: programmeTitle.length > 0

    signal activated()
    signal routesRequested()
    signal scheduleRequested()
    signal favouriteToggled()
    // A right click, at that point of the row.
    signal menuRequested(real x, real y)

    height: 56
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.onPressAction: activated()

    Rectangle {
        anchors.fill: parent
        color: row.playing ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.10)
                           : pointer.containsMouse ? Theme.accent : "transparent"
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: (mouse) => mouse.button === Qt.RightButton ? row.menuRequested(mouse.x, mouse.y) : row.activated()
        // A handled hold keeps the release from counting as a click.
        onPressAndHold: row.routesRequested()
    }

    Rectangle {
        id: logoBox
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        radius: 6
        color: row.logo.length > 0 ? Qt.rgba(0, 0, 0, 0.4) : Theme.muted
        Image {
            id: logoImage
            objectName: "logoImage"
            anchors.centerIn: parent
            width: 32
            height: 32
            source: row.logo
            asynchronous: true
            cache: true
            fillMode: Image.PreserveAspectFit
            sourceSize.width: 64
            sourceSize.height: 64
            visible: status === Image.Ready
        }
        UiIcon {
            objectName: "logoPlaceholder"
            anchors.centerIn: parent
            visible: logoImage.status !== Image.Ready
            name: "tv"
            size: 20
            color: Theme.mutedForeground
        }
    }

    Column {
        anchors.left: logoBox.right
        anchors.leftMargin: 10
        anchors.right: badge.active ? badge.left : scheduleButton.visible ? scheduleButton.left : favouriteButton.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "channelName"
            width: parent.width
            text: row.nameMarkup.length > 0 ? row.nameMarkup : row.name
            textFormat: row.nameMarkup.length > 0 ? Text.StyledText : Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 14
            font.weight: row.playing ? Font.DemiBold : Font.Normal
            color: row.playing ? Theme.primary : Theme.foreground
        }
        Text {
            objectName: "programmeTitle"
            visible: row.hasProgramme
            width: parent.width
            text: row.programmeTitle
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 11
            color: Theme.mutedForeground
        }
        Rectangle {
            objectName: "programmeProgress"
            visible: row.hasProgramme
            width: Math.min(parent.width, 400)
            height: 3
            radius: 1.5
            color: Theme.muted
            Rectangle {
                width: parent.width * Math.max(0, Math.min(100, row.programmeProgress)) / 100
                height: parent.height
                radius: parent.radius
                color: Theme.primary
            }
        }
    }

    Loader {
        id: badge
        active: row.routeCount > 1
        anchors.right: scheduleButton.visible ? scheduleButton.left : favouriteButton.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        // Ids of this document inside a component: qmllint 6.4 cannot tie a
        // component to its document (pragma ComponentBehavior comes with Qt 6.5).
        // qmllint disable unqualified
        sourceComponent: UiChip {
            objectName: "routeBadge"
            text: qsTr("%1 routes").arg(row.routeCount)
            tone: Theme.primary
        }
        // qmllint enable unqualified
    }

    // Plain items rather than a button control: rows are made while scrolling.
    Item {
        id: scheduleButton
        objectName: "scheduleButton"
        visible: row.guideLoaded && row.hasProgramme
        anchors.right: favouriteButton.left
        anchors.rightMargin: 2
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Program Guide")
        Accessible.onPressAction: row.scheduleRequested()
        Rectangle {
            anchors.fill: parent
            radius: 6
            color: schedulePointer.containsMouse ? Theme.accent : "transparent"
        }
        UiIcon {
            anchors.centerIn: parent
            name: row.scheduleOpen ? "x" : "calendar"
            size: 16
            color: row.scheduleOpen ? Theme.primary : Theme.mutedForeground
        }
        MouseArea {
            id: schedulePointer
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: row.scheduleRequested()
        }
    }

    FavouriteButton {
        id: favouriteButton
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        favourite: row.favourite
        rowHovered: pointer.containsMouse
        onToggled: row.favouriteToggled()
    }
}
