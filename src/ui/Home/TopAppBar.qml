import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel.Controls
import Quorvel.Providers

// Logo, title and version on the left; create, guide matching, theme,
// language and settings on the right.
Rectangle {
    id: bar
    objectName: "topAppBar"

    property string version
    signal createRequested(string kind)
    signal epgMatchingRequested()
    signal settingsRequested()

    implicitHeight: 72
    color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, Theme.dark ? 0.80 : 0.95)

    Rectangle { // bottom border with a soft shadow below it
        anchors.top: parent.bottom
        width: parent.width
        height: 1
        color: Theme.border
        Rectangle {
            anchors.top: parent.bottom
            width: parent.width
            height: 6
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, Theme.dark ? 0.25 : 0.06) }
                GradientStop { position: 1; color: "transparent" }
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        spacing: 0

        Image {
            source: "assets/logo_minimalist.svg"
            sourceSize.width: 96
            sourceSize.height: 96
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            smooth: true
            Accessible.role: Accessible.Graphic
            Accessible.name: "Quorvel Player"
        }
        ColumnLayout {
            Layout.leftMargin: 14
            spacing: 2
            Label {
                text: "Quorvel Player"
                font.pixelSize: 18
                font.bold: true
                color: Theme.foreground
            }
            Label {
                objectName: "versionLabel"
                text: "v" + (bar.version.length > 0 ? bar.version : "...")
                font.pixelSize: 12
                color: Theme.mutedForeground
            }
        }
        Item { Layout.fillWidth: true }

        UiButton {
            id: createButton
            objectName: "createSourceButton"
            text: qsTr("Create Source")
            iconName: "plus"
            onClicked: createMenu.popup(createButton, 0, createButton.height + 6)
            UiMenu {
                id: createMenu
                UiMenuItem { text: qsTr("Local M3U File"); iconName: "folder-open"; onTriggered: bar.createRequested("local") }
                UiMenuItem { text: qsTr("Online M3U Link"); iconName: "link"; onTriggered: bar.createRequested("url") }
                UiMenuItem { text: qsTr("M3U Text Content"); iconName: "text-cursor-input"; onTriggered: bar.createRequested("text") }
            }
        }
        UiButton {
            Layout.leftMargin: 12
            objectName: "epgMatchingButton"
            variant: "outline"
            text: qsTr("EPG Matching")
            iconName: "antenna"
            onClicked: bar.epgMatchingRequested()
        }
        UiButton {
            id: themeButton
            objectName: "themeButton"
            Layout.leftMargin: 12
            variant: "outline"
            iconName: ThemeProvider.themeMode === "light" ? "sun" : ThemeProvider.themeMode === "dark" ? "moon" : "sun-moon"
            accessibleName: qsTr("Theme")
            toolTip: qsTr("Theme")
            onClicked: themeMenu.popup(themeButton, themeButton.width - themeMenu.width, themeButton.height + 6)
            UiMenu {
                id: themeMenu
                objectName: "themeMenu"
                UiMenuItem { text: qsTr("Light"); iconName: "sun"; current: ThemeProvider.themeMode === "light"; onTriggered: ThemeProvider.setLightMode() }
                UiMenuItem { text: qsTr("Dark"); iconName: "moon"; current: ThemeProvider.themeMode === "dark"; onTriggered: ThemeProvider.setDarkMode() }
                UiMenuItem { text: qsTr("System"); iconName: "sun-moon"; current: ThemeProvider.themeMode === "system"; onTriggered: ThemeProvider.setSystemMode() }
            }
        }
        UiButton {
            id: languageButton
            objectName: "languageButton"
            Layout.leftMargin: 8
            variant: "outline"
            iconName: "globe"
            accessibleName: qsTr("Language")
            toolTip: qsTr("Language")
            onClicked: languageMenu.popup(languageButton, languageButton.width - languageMenu.width, languageButton.height + 6)
            UiMenu {
                id: languageMenu
                objectName: "languageMenu"
                UiMenuItem { text: qsTr("System Default"); current: LocaleProvider.locale === ""; onTriggered: LocaleProvider.setSystemDefault() }
                UiMenuItem { text: "English"; current: LocaleProvider.locale.split("_")[0] === "en"; onTriggered: LocaleProvider.setEnglish() }
                UiMenuItem { text: "简体中文"; current: LocaleProvider.locale === "zh_CN"; onTriggered: LocaleProvider.setSimplifiedChinese() }
                UiMenuItem { text: "繁體中文"; current: LocaleProvider.locale === "zh_TW"; onTriggered: LocaleProvider.setTraditionalChinese() }
            }
        }
        UiButton {
            objectName: "settingsButton"
            Layout.leftMargin: 8
            variant: "outline"
            iconName: "settings"
            accessibleName: qsTr("Settings")
            toolTip: qsTr("Settings")
            onClicked: bar.settingsRequested()
        }
    }
}
