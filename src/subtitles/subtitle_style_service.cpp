#include "subtitle_style_service.h"

#include "font_family_reader.h"
#include "playlist/background_task.h"
#include "playlist/database_service.h"
#include "shell/app_error.h"
#include "shell/logger_service.h"
#include "shell/path_service.h"
#include "shell/settings_service.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

const QString SubtitleStyleService::kStyleKey = QStringLiteral("subtitle_current_style");

namespace {

QString errorText(const std::exception& error) {
    if (const auto* app = dynamic_cast<const AppError*>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}

// "name.ttf", then "name (2).ttf", "name (3).ttf", …: the first name that is
// free. QFile::copy never replaces a file, so a name taken meanwhile is skipped too.
QString copyToFreeName(const QString& source, const QString& directory, const QString& fileName) {
    const QFileInfo info(fileName);
    const QString stem = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = QDir(directory).filePath(
            n == 1 ? fileName : QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix));
        if (QFileInfo::exists(candidate))
            continue;
        QFile file(source);
        if (file.copy(candidate))
            return candidate;
        if (!QFileInfo::exists(candidate))
            throw AppError(QStringLiteral("Cannot copy the font file to ") + candidate +
                           QStringLiteral(": ") + file.errorString());
    }
    throw AppError(QStringLiteral("No free file name for ") + fileName);
}

struct FamilyReading {
    std::optional<QString> family;
    std::optional<QString> error;
};

// Any thread: the result carries the error for the caller to log.
FamilyReading readFamily(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return {};
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(file.errorString());
        return {FontFamilyReader::read(file.readAll()), std::nullopt};
    } catch (const std::exception& error) {
        return {std::nullopt, errorText(error)};
    }
}

} // namespace

QCoro::Task<SubtitleStyle> SubtitleStyleService::getCurrentStyle() {
    try {
        const std::optional<QString> stored = SettingsService::getString(kStyleKey);
        if (!stored || stored->isEmpty())
            co_return SubtitleStyle::defaultStyle();
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw AppError(QStringLiteral("FormatException: ") + parseError.errorString());
        if (!document.isObject())
            throw AppError(QStringLiteral("type error: the stored style is not a JSON object"));
        const SubtitleStyle style = SubtitleStyle::fromJson(document.object());
        if (!style.customFontId)
            co_return style;

        bool valid = false;
        try {
            QCoro::Task<std::optional<QVariantMap>> finding =
                DatabaseService::getCustomFontById(*style.customFontId);
            const std::optional<QVariantMap> row = co_await finding;
            valid = row && QFileInfo::exists(row->value(QStringLiteral("file_path")).toString());
        } catch (const std::exception& error) {
            LoggerService::e(QStringLiteral("Error validating custom font ID: ") + errorText(error));
        }
        if (valid)
            co_return style;
        LoggerService::w(QStringLiteral("Custom font ID ") + QString::number(*style.customFontId) +
                         QStringLiteral(" not found in database, falling back to default font"));
        const SubtitleStyle repaired =
            style.copyWith({.fontFamily = QStringLiteral("System Default"), .clearCustomFontId = true});
        setCurrentStyle(repaired);
        co_return repaired;
    } catch (const std::exception& error) {
        LoggerService::e(QStringLiteral("Error loading subtitle style: ") + errorText(error));
        co_return SubtitleStyle::defaultStyle();
    }
}

void SubtitleStyleService::setCurrentStyle(const SubtitleStyle& style) {
    try {
        SettingsService::setString(kStyleKey, style.toJsonText());
    } catch (const std::exception& error) {
        LoggerService::e(QStringLiteral("Error saving subtitle style: ") + errorText(error));
    }
}

void SubtitleStyleService::resetToDefault() {
    setCurrentStyle(SubtitleStyle::defaultStyle());
}

QStringList SubtitleStyleService::getBuiltInFonts() {
    return {QStringLiteral("System Default"),  QStringLiteral("SourceHanSansSC-Light"),
            QStringLiteral("Arial"),           QStringLiteral("Helvetica"),
            QStringLiteral("Times New Roman"), QStringLiteral("Courier"),
            QStringLiteral("Verdana"),         QStringLiteral("Georgia"),
            QStringLiteral("Palatino"),        QStringLiteral("Garamond"),
            QStringLiteral("Comic Sans MS"),   QStringLiteral("Trebuchet MS"),
            QStringLiteral("Impact")};
}

QCoro::Task<QList<QVariantMap>> SubtitleStyleService::getCustomFonts() {
    try {
        QCoro::Task<QList<QVariantMap>> reading = DatabaseService::getAllCustomFonts();
        const QList<QVariantMap> rows = co_await reading;
        QList<QVariantMap> kept;
        for (const QVariantMap& row : rows) {
            const QString path = row.value(QStringLiteral("file_path")).toString();
            if (QFileInfo::exists(path)) {
                kept.append(row);
                continue;
            }
            LoggerService::w(QStringLiteral("Font file not found: ") + path +
                             QStringLiteral(", removing from database"));
            QCoro::Task<int> deleting =
                DatabaseService::deleteCustomFont(row.value(QStringLiteral("id")).toLongLong());
            co_await deleting;
        }
        co_return kept;
    } catch (const std::exception& error) {
        LoggerService::e(QStringLiteral("Error getting custom fonts: ") + errorText(error));
        co_return QList<QVariantMap>();
    }
}

QCoro::Task<std::optional<QString>> SubtitleStyleService::getFontPathById(qint64 id) {
    try {
        QCoro::Task<std::optional<QVariantMap>> finding = DatabaseService::getCustomFontById(id);
        const std::optional<QVariantMap> row = co_await finding;
        if (!row)
            co_return std::nullopt;
        co_return row->value(QStringLiteral("file_path")).toString();
    } catch (const std::exception& error) {
        LoggerService::e(QStringLiteral("Error getting font path by ID: ") + errorText(error));
        co_return std::nullopt;
    }
}

std::optional<QString> SubtitleStyleService::parseFontFamily(const QString& path) {
    const FamilyReading reading = readFamily(path);
    if (reading.error)
        LoggerService::e(QStringLiteral("Error parsing font family: ") + *reading.error);
    return reading.family;
}

QCoro::Task<QVariantMap> SubtitleStyleService::importCustomFont(QString path) {
    try {
        const QFileInfo source(path);
        if (!source.isFile())
            throw AppError(QStringLiteral("Font file does not exist"));
        const QString extension = source.suffix().toLower();
        if (extension != QLatin1String("ttf") && extension != QLatin1String("otf") &&
            extension != QLatin1String("ttc"))
            throw AppError(QStringLiteral("Unsupported font format. Only TTF, OTF, TTC are supported."));
        const QString fileName = source.fileName();
        const QString fontsDirectory = PathService::getFontsDirectory();

        // The whole file is read for its name table: off the interface thread.
        const auto parsing = runInBackground([path] { return readFamily(path); });
        const FamilyReading reading = co_await parsing;
        if (reading.error)
            LoggerService::e(QStringLiteral("Error parsing font family: ") + *reading.error);
        const std::optional<QString>& parsed = reading.family;
        QString family;
        if (parsed && !parsed->isEmpty()) {
            family = *parsed;
            LoggerService::i(QStringLiteral("Parsed font family from file: ") + family);
        } else {
            static const QRegularExpression ending(QStringLiteral("\\.(ttf|otf|ttc)$"),
                                                   QRegularExpression::CaseInsensitiveOption);
            family = QString(fileName).remove(ending);
            LoggerService::w(QStringLiteral("Could not parse font family from file, using filename: ") +
                             family);
        }

        QCoro::Task<QList<QVariantMap>> listing = DatabaseService::getAllCustomFonts();
        const QList<QVariantMap> rows = co_await listing;
        for (const QVariantMap& row : rows)
            if (row.value(QStringLiteral("font_family")).toString() == family)
                throw AppError(
                    QStringLiteral("Font family \"") + family +
                    QStringLiteral("\" already exists. Please delete the existing font first or rename "
                                   "the font file."));

        const auto copying = runInBackground(
            [path, fontsDirectory, fileName] { return copyToFreeName(path, fontsDirectory, fileName); });
        const QString target = co_await copying;
        qint64 id = 0;
        try {
            QCoro::Task<qint64> inserting = DatabaseService::insertCustomFont(fileName, target, family);
            id = co_await inserting;
        } catch (...) {
            QFile::remove(target);
            throw;
        }
        LoggerService::i(QStringLiteral("Custom font imported: ") + family + QStringLiteral(" (ID: ") +
                         QString::number(id) + QStringLiteral(") at ") + target);
        co_return QVariantMap{{QStringLiteral("id"), id},
                              {QStringLiteral("fontFamily"), family},
                              {QStringLiteral("path"), target}};
    } catch (const std::exception& error) {
        LoggerService::e(QStringLiteral("Error importing custom font: ") + errorText(error));
        throw;
    }
}

QCoro::Task<> SubtitleStyleService::removeCustomFont(qint64 id) {
    QCoro::Task<std::optional<QString>> finding = getFontPathById(id);
    const std::optional<QString> path = co_await finding;
    QCoro::Task<int> deleting = DatabaseService::deleteCustomFont(id);
    co_await deleting;
    if (path)
        QFile::remove(*path);
}
