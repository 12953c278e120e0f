import QtQuick
import QtQuick.Controls
import Quorvel.Controls
import Quorvel.Settings

// The open-source libraries and packages this build is made with.
Item {
    id: section
    objectName: "librariesSection"

    BuildInfo { id: build }

    // What each library does here, by name.
    function describe(name) {
        switch (name) {
        case "Qt": return qsTr("Cross-platform application framework: windows, Qt Quick interface, networking, SQL and translations")
        case "libmpv": return qsTr("Media player library behind the default player engine")
        case "libVLC": return qsTr("Media framework behind the alternative player engine")
        case "Shaka Player": return qsTr("JavaScript player for MPEG-DASH streams with ClearKey protection")
        case "Expat": return qsTr("Streaming XML parser that reads XMLTV programme guides")
        case "zlib": return qsTr("Decompression of gzip programme guides")
        case "OpenSSL": return qsTr("AES decryption of protected MP4 segments")
        case "SQLite": return qsTr("Database of playlist sources and imported fonts")
        case "QCoro": return qsTr("C++ coroutines for Qt's asynchronous operations")
        case "Lucide Icons": return qsTr("Line icons of the interface")
        case "Noto Sans CJK": return qsTr("Font for Chinese, Japanese and Korean text")
        case "Noto Color Emoji": return qsTr("Colour emoji font for symbols in menus")
        }
        return ""
    }

    Label {
        id: heading
        text: qsTr("Libraries")
        font.pixelSize: 24
        font.weight: Font.Bold
        color: Theme.foreground
    }
    Label {
        id: intro
        anchors.top: heading.bottom
        anchors.topMargin: 8
        width: parent.width
        text: qsTr("This application is built with the following open-source libraries:")
        wrapMode: Text.Wrap
        color: Theme.mutedForeground
    }
    ListView {
        id: list
        objectName: "libraryList"
        anchors.top: intro.bottom
        anchors.topMargin: 24
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        spacing: 12
        model: build.libraries
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        // qmllint disable unqualified
        delegate: UiCard {
            id: card
            required property var modelData
            objectName: "libraryCard"
            width: ListView.view.width
            height: cardColumn.implicitHeight + 32
            Column {
                id: cardColumn
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 8
                Item {
                    width: parent.width
                    height: Math.max(nameLabel.implicitHeight, versionBadge.height)
                    Label {
                        id: nameLabel
                        objectName: "libraryName"
                        anchors.left: parent.left
                        anchors.right: versionBadge.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.modelData.name
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        color: Theme.foreground
                    }
                    Rectangle {
                        id: versionBadge
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: versionText.implicitWidth + 16
                        height: versionText.implicitHeight + 8
                        radius: 4
                        color: Theme.muted
                        Text {
                            id: versionText
                            anchors.centerIn: parent
                            text: card.modelData.version || "..."
                            font.family: "monospace"
                            font.pixelSize: 12
                            color: Theme.foreground
                        }
                    }
                }
                Label {
                    width: parent.width
                    text: section.describe(card.modelData.name)
                    wrapMode: Text.Wrap
                    lineHeight: 1.4
                    font.pixelSize: 14
                    color: Theme.mutedForeground
                }
                Row {
                    spacing: 4
                    UiIcon { name: "file-text"; size: 12; color: Theme.mutedForeground; anchors.verticalCenter: parent.verticalCenter }
                    Label { text: card.modelData.license; font.pixelSize: 12; color: Theme.mutedForeground }
                }
            }
        }
        // qmllint enable unqualified
    }
}
