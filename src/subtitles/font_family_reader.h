#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Reads the family name (name id 1) from the name table of a TrueType or
// OpenType file. The bytes come from files the user picks: every read is
// bounds-checked, and one that falls outside the data throws AppError.
class FontFamilyReader {
public:
    FontFamilyReader() = delete;

    // The best family name: Windows Unicode in Simplified Chinese, then US
    // English, then any language, then a Macintosh name; nullopt without one
    // (collections have no name table at the top and give nullopt).
    static std::optional<QString> read(const QByteArray& font);
};
