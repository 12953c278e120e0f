import QtQuick
import QtQuick.Controls
import Quorvel.Controls
import Quorvel.Settings

// The application's name, version and what it is.
ScrollView {
    id: about
    objectName: "aboutSection"
    contentWidth: availableWidth
    clip: true

    BuildInfo { id: build }

    Column {
        width: about.availableWidth
        spacing: 0

        Label {
            text: qsTr("About")
            font.pixelSize: 24
            font.weight: Font.Bold
            color: Theme.foreground
        }
        Item { width: 1; height: 24 }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 0
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 120
                height: 120
                radius: 20
                color: Theme.card
                // A soft shadow below the logo.
                Rectangle {
                    z: -1
                    anchors.fill: parent
                    anchors.topMargin: 4
                    anchors.bottomMargin: -4
                    radius: 20
                    color: Qt.rgba(Theme.foreground.r, Theme.foreground.g, Theme.foreground.b, 0.1)
                }
                Image {
                    anchors.fill: parent
                    anchors.margins: 8
                    source: "qrc:/Quorvel/Home/assets/logo_minimalist.svg"
                    sourceSize.width: 240
                    sourceSize.height: 240
                    fillMode: Image.PreserveAspectFit
                }
            }
            Item { width: 1; height: 16 }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Quorvel Player"
                font.pixelSize: 28
                font.weight: Font.Bold
                color: Theme.foreground
            }
            Item { width: 1; height: 8 }
            Label {
                objectName: "aboutVersion"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "v" + (build.version || "...") + " (" + (build.buildNumber || "...") + ")"
                font.pixelSize: 14
                color: Theme.mutedForeground
            }
        }
        Item { width: 1; height: 40 }
        UiCard {
            width: parent.width
            height: descriptionColumn.implicitHeight + 32
            Column {
                id: descriptionColumn
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12
                Row {
                    spacing: 8
                    UiIcon { name: "info"; color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
                    Label { text: qsTr("Description"); font.pixelSize: 16; font.weight: Font.DemiBold; color: Theme.foreground }
                }
                Label {
                    width: parent.width
                    text: qsTr("A Qt Quick-based IPTV player application that supports M3U/M3U8 playlist management with EPG integration. Features multi-language support, multiple player engines, advanced subtitle styling, and theme customization.")
                    wrapMode: Text.Wrap
                    lineHeight: 1.5
                    color: Theme.mutedForeground
                }
            }
        }
    }
}
