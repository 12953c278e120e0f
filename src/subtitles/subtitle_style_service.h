#pragma once

#include "subtitle_style.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// The stored subtitle style (settings key "subtitle_current_style") and the
// fonts the user imported (files in the fonts directory, rows in the
// database's custom_fonts table).
class SubtitleStyleService {
public:
    SubtitleStyleService() = delete;

    static const QString kStyleKey;

    // The stored style, the default when there is none or it cannot be read.
    // A custom font whose row or file has gone is replaced by
    // "System Default" and the repaired style is stored.
    static QCoro::Task<SubtitleStyle> getCurrentStyle();
    static void setCurrentStyle(const SubtitleStyle& style);
    static void resetToDefault();
    static QStringList validateStyle(const SubtitleStyle& style) { return style.validate(); }

    static QStringList getBuiltInFonts();
    // Newest first; rows whose file has gone are deleted on the way.
    static QCoro::Task<QList<QVariantMap>> getCustomFonts();
    static QCoro::Task<std::optional<QString>> getFontPathById(qint64 id);

    // Copies the file into the fonts directory and adds its row: a map with
    // "id", "fontFamily" and "path". Throws AppError (see the messages in the
    // implementation). A file of the same name already there is kept: the
    // copy takes a free name instead.
    static QCoro::Task<QVariantMap> importCustomFont(QString path);
    // Undoes an import the text renderer refused: the row and its copied file go.
    static QCoro::Task<> removeCustomFont(qint64 id);

    // The family from the file's name table; nullopt when there is none or
    // the file cannot be read (logged).
    static std::optional<QString> parseFontFamily(const QString& path);
};
