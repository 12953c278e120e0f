import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvel.Controls
import Quorvel.Providers

// Subtitle translation on or off, the languages, the engine and how the
// translated line is shown. Every choice goes to the shared translation
// state at once, so the subtitles behind the dialog follow while it is open.
UiDialog {
    id: dialog

    title: qsTr("Subtitle Translation")
    preferredWidth: 450 + leftPadding + rightPadding

    // The codes go to the translators unchanged.
    readonly property var languages: [
        { code: "auto", name: "Auto Detect", nativeName: "Auto Detect" },
        { code: "en", name: "English", nativeName: "English" },
        { code: "zh-CN", name: "Chinese (Simplified)", nativeName: "简体中文" },
        { code: "zh-TW", name: "Chinese (Traditional)", nativeName: "繁體中文" },
        { code: "ja", name: "Japanese", nativeName: "日本語" },
        { code: "ko", name: "Korean", nativeName: "한국어" },
        { code: "es", name: "Spanish", nativeName: "Español" },
        { code: "fr", name: "French", nativeName: "Français" },
        { code: "de", name: "German", nativeName: "Deutsch" },
        { code: "ru", name: "Russian", nativeName: "Русский" },
        { code: "ar", name: "Arabic", nativeName: "العربية" },
        { code: "pt", name: "Portuguese", nativeName: "Português" },
        { code: "it", name: "Italian", nativeName: "Italiano" },
        { code: "nl", name: "Dutch", nativeName: "Nederlands" },
        { code: "pl", name: "Polish", nativeName: "Polski" },
        { code: "tr", name: "Turkish", nativeName: "Türkçe" },
        { code: "vi", name: "Vietnamese", nativeName: "Tiếng Việt" },
        { code: "th", name: "Thai", nativeName: "ไทย" },
        { code: "id", name: "Indonesian", nativeName: "Bahasa Indonesia" },
        { code: "hi", name: "Hindi", nativeName: "हिन्दी" }
    ]
    readonly property var sourceChoices: languages.map(language => ({
        value: language.code,
        text: language.code === "auto" ? qsTr("Auto Detect") : language.name + " (" + language.nativeName + ")"
    }))
    readonly property var targetChoices: sourceChoices.filter(choice => choice.value !== "auto")
    // [{value, name, description}]: Google, Bing, Youdao.
    readonly property var engineChoices: SubtitleTranslationProvider.engineChoices()
    readonly property var modeChoices: [
        { value: "bilingual", name: qsTr("Bilingual (Recommended)"),
          description: qsTr("Show both original and translated text") },
        { value: "replace", name: qsTr("Replace Original"), description: qsTr("Only show translated text") }
    ]

    function indexOf(choices, value) {
        return choices.findIndex(choice => choice.value === value)
    }

    component Heading: Label {
        Layout.fillWidth: true
        font.pixelSize: 16
        font.bold: true
        color: Theme.foreground
    }
    component Hint: Label {
        Layout.fillWidth: true
        font.pixelSize: 12
        color: Theme.mutedForeground
        wrapMode: Text.Wrap
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        implicitWidth: 450
        implicitHeight: Math.min(content.implicitHeight, (Overlay.overlay ? Overlay.overlay.height : 720) * 0.7)
        contentWidth: width
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: scroller.contentHeight > scroller.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        ColumnLayout {
            id: content
            width: scroller.width
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Enable Translation")
                        font.pixelSize: 16
                        color: Theme.foreground
                    }
                    Hint { text: qsTr("Translate subtitles in real-time") }
                }
                UiSwitch {
                    objectName: "translationSwitch"
                    accessibleName: qsTr("Enable Translation")
                    checked: SubtitleTranslationProvider.isEnabled
                    onToggled: SubtitleTranslationProvider.toggleEnabled()
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 16
                implicitHeight: 1
                color: Theme.border
            }

            Heading { text: qsTr("Source Language") }
            UiSelect {
                objectName: "sourceLanguageSelect"
                Layout.fillWidth: true
                enabled: SubtitleTranslationProvider.isEnabled
                model: dialog.sourceChoices
                textRole: "text"
                valueRole: "value"
                currentIndex: dialog.indexOf(dialog.sourceChoices, SubtitleTranslationProvider.sourceLanguage)
                onActivated: (index) => SubtitleTranslationProvider.sourceLanguage = dialog.sourceChoices[index].value
            }
            Hint { text: qsTr("Auto-detect is recommended") }

            Heading { Layout.topMargin: 8; text: qsTr("Target Language") }
            UiSelect {
                objectName: "targetLanguageSelect"
                Layout.fillWidth: true
                enabled: SubtitleTranslationProvider.isEnabled
                model: dialog.targetChoices
                textRole: "text"
                valueRole: "value"
                currentIndex: dialog.indexOf(dialog.targetChoices, SubtitleTranslationProvider.targetLanguage)
                onActivated: (index) => SubtitleTranslationProvider.targetLanguage = dialog.targetChoices[index].value
            }

            Heading { Layout.topMargin: 8; text: qsTr("Translation Engine") }
            UiSelect {
                objectName: "engineSelect"
                Layout.fillWidth: true
                enabled: SubtitleTranslationProvider.isEnabled
                model: dialog.engineChoices
                textRole: "name"
                valueRole: "value"
                descriptionRole: "description"
                currentIndex: dialog.indexOf(dialog.engineChoices, SubtitleTranslationProvider.providerName)
                // An engine kept from an earlier choice that is no longer offered (Baidu) still shows its name.
                displayText: currentIndex < 0 ? SubtitleTranslationProvider.providerDisplayName : currentText
                onActivated: (index) => SubtitleTranslationProvider.providerName = dialog.engineChoices[index].value
            }

            Heading { Layout.topMargin: 8; text: qsTr("Display Mode") }
            UiSelect {
                objectName: "displayModeSelect"
                Layout.fillWidth: true
                enabled: SubtitleTranslationProvider.isEnabled
                model: dialog.modeChoices
                textRole: "name"
                valueRole: "value"
                descriptionRole: "description"
                currentIndex: dialog.indexOf(dialog.modeChoices, SubtitleTranslationProvider.renderModeName)
                onActivated: (index) => SubtitleTranslationProvider.renderModeName = dialog.modeChoices[index].value
            }
        }
    }

    footerContent: UiButton {
        objectName: "translationCloseButton"
        variant: "outline"
        text: qsTr("Close")
        onClicked: dialog.close()
    }
}
