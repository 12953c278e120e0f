pragma Singleton
import QtQuick
import Quorvel.Providers

// The neutral light and dark palettes. Every colour of the interface comes
// from here, so a theme change repaints the whole scene at once.
QtObject {
    id: theme

    readonly property SystemPalette systemPalette: SystemPalette { colorGroup: SystemPalette.Active }
    readonly property bool dark: ThemeProvider.themeMode === "dark"
        || (ThemeProvider.themeMode === "system" && systemPalette.window.hslLightness < 0.5)

    readonly property color background: dark ? "#0A0A0A" : "#FFFFFF"
    readonly property color foreground: dark ? "#FAFAFA" : "#0A0A0A"
    readonly property color card: dark ? "#171717" : "#FFFFFF"
    readonly property color cardForeground: foreground
    readonly property color popover: dark ? "#171717" : "#FFFFFF"
    readonly property color popoverForeground: foreground
    readonly property color primary: dark ? "#E5E5E5" : "#171717"
    readonly property color primaryForeground: dark ? "#171717" : "#FAFAFA"
    readonly property color secondary: dark ? "#262626" : "#F5F5F5"
    readonly property color secondaryForeground: dark ? "#FAFAFA" : "#171717"
    readonly property color muted: dark ? "#262626" : "#F5F5F5"
    readonly property color mutedForeground: dark ? "#A1A1A1" : "#737373"
    // "On" state over video (pinned window, translation on) and success notices.
    readonly property color success: "#10B981"
    readonly property color accent: dark ? "#262626" : "#F5F5F5"
    readonly property color accentForeground: dark ? "#FAFAFA" : "#171717"
    readonly property color destructive: dark ? "#FF6467" : "#E7000B"
    readonly property color border: dark ? Qt.rgba(1, 1, 1, 0.10) : "#E5E5E5"
    readonly property color input: dark ? Qt.rgba(1, 1, 1, 0.15) : "#E5E5E5"
    readonly property color ring: dark ? "#737373" : "#A1A1A1"

    readonly property string fontFamily: "Noto Sans CJK SC"
    readonly property int mutedFontSize: 14
    readonly property var iconSizes: [6, 8, 10, 12, 16, 20, 24, 32, 40, 48, 56]
}
