import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel.Controls

// One channel of the browser: logo, name, route count, playing highlight.
ItemDelegate {
    id: row
    objectName: "channelRow"
    required property int index
    required property string name
    required property string logo
    required property int routeCount
    required property bool playing
    required property int channelIndex

    signal activated()
    signal routesRequested()

    height: 52
    Accessible.name: name
    onClicked: activated()
    onPressAndHold: routesRequested()

    background: Rectangle {
        color: row.playing ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.10)
                           : row.hovered ? Theme.accent : "transparent"
    }

    contentItem: RowLayout {
        spacing: 10
        Rectangle {
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            radius: 6
            color: row.logo.length > 0 ? Qt.rgba(0, 0, 0, 0.4) : Theme.muted
            Image {
                id: logoImage
                anchors.fill: parent
                anchors.margins: 2
                source: row.logo
                asynchronous: true
                cache: true
                fillMode: Image.PreserveAspectFit
                sourceSize: Qt.size(64, 64)
                visible: status === Image.Ready
            }
            UiIcon {
                anchors.centerIn: parent
                visible: logoImage.status !== Image.Ready
                name: "tv"
                color: Theme.mutedForeground
            }
        }
        Label {
            Layout.fillWidth: true
            text: row.name
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 14
            font.weight: row.playing ? Font.DemiBold : Font.Normal
            color: row.playing ? Theme.primary : Theme.foreground
        }
        UiChip {
            objectName: "routeBadge"
            visible: row.routeCount > 1
            text: qsTr("%1 routes").arg(row.routeCount)
            tone: Theme.primary
        }
    }
}
