import QtQuick
import QtQuick.Controls
import Quorvel.Controls
import Quorvel.Player

// Stands in for the player until playback arrives: names the opened source.
PlaceholderPage {
    id: page
    objectName: "playerPage"
    required property PlayerSession session
    title: session ? session.sourceName : ""

    body: Column {
        anchors.centerIn: parent
        spacing: 8
        Label {
            objectName: "channelCount"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("%n channel(s)", "", page.session ? page.session.channelCount : 0)
            font.pixelSize: 22
            font.weight: Font.DemiBold
            color: Theme.foreground
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: page.session && page.session.epgUrl.length > 0
            text: page.session ? page.session.epgUrl : ""
            color: Theme.mutedForeground
        }
    }
}
