#pragma once

#include "shell/ordered_map.h"

#include <QString>
#include <optional>

// One playlist entry: one stream address with its attributes.
struct M3UChannel {
    QString id;   // tvg-id, or the display name when the attribute is missing
    QString name; // text after the last comma of #EXTINF
    QString url;  // the address before the first "|"
    std::optional<QString> logo;
    QString group;      // "" when missing or empty
    QString streamType; // "mpd" or "hls"
    std::optional<QString> licenseType;
    std::optional<QString> licenseKey;
    std::optional<HeaderMap> headers; // absent when the entry has none

    bool isDash() const { return streamType == QLatin1String("mpd"); }

    // Diagnostic text; never shows the licence key.
    QString toString() const;
};

// Its members hold only pointers to shared data, never into the record itself:
// lists move it by copying bytes rather than element by element.
Q_DECLARE_TYPEINFO(M3UChannel, Q_RELOCATABLE_TYPE);
