#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// How an engine that draws subtitles itself (mpv) shows them: white 32 px
// text on a black box at alpha 0xAA, centred, 24 px above the bottom edge.
// The one place the user's subtitle style will feed engines from.
struct EngineSubtitleLook {
    int fontSize = 32;
    QByteArray color = "#FFFFFFFF";
    QByteArray backColor = "#AA000000";
    int borderSize = 0;
    int shadowOffset = 0;
    bool bold = false;
    int spacing = 0;
    int marginBottom = 24;

    static EngineSubtitleLook current() { return {}; }

    // As mpv option names and values.
    QList<QPair<QByteArray, QByteArray>> mpvOptions() const {
        return {{"sub-font-size", QByteArray::number(fontSize)},
                {"sub-color", color},
                {"sub-back-color", backColor},
                {"sub-border-size", QByteArray::number(borderSize)},
                {"sub-shadow-offset", QByteArray::number(shadowOffset)},
                {"sub-bold", bold ? "yes" : "no"},
                {"sub-spacing", QByteArray::number(spacing)},
                {"sub-margin-y", QByteArray::number(marginBottom)},
                {"sub-align-x", "center"}};
    }
};
