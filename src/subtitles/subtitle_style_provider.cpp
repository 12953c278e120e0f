/*
 * Holds the live subtitle style for the UI, applies edits at once, saves them after a short quiet
 * period and manages imported fonts. Every edit goes through updateStyle, which replaces
 * m_currentStyle via copyWith, emits changed and restarts the single-shot save timer;
 * saveToStorage then validates the style and writes it through SubtitleStyleService. Font work
 * runs as QCoro tasks that check a QPointer to the provider after each co_await and register font
 * files with Qt through registerFontFile. selectFontFor and importFontFile start those tasks and
 * return a token at once, and the outcome arrives later as fontSelected or importFinished carrying
 * the same token.
 */
#include "subtitle_style_provider.h"

#include "shell/app_error.h"
#include "shell/logger_service.h"
#include "subtitle_style_service.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Uses AppError's message() when the exception is an AppError, and otherwise what() decoded as
// UTF-8.
QString errorText(const std::exception& error) {
    if (const auto* app = dynamic_cast<const AppError*>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}

// Whether the screen that asked is still on view.
bool stillShown(const QPointer<QObject>& context) {
    if (!context)
        return false;
    const QVariant visible = context->property("visible");
    // A context without a visible property counts as shown, while a deleted one counts as gone.
    return !visible.isValid() || visible.toBool();
}

} // namespace

SubtitleStyleProvider::SubtitleStyleProvider(QObject* parent)
    : QObject(parent) {
    // Being single-shot and restarted in updateStyle makes the timer debounce saves: a burst of
    // edits less than kSaveDelayMs apart ends in one save of the last style.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &SubtitleStyleProvider::saveToStorage);
}

SubtitleStyleProvider::~SubtitleStyleProvider() = default;

QCoro::Task<> SubtitleStyleProvider::initialize() {
    // The QPointer lets each step after a co_await stop quietly if the provider was destroyed in
    // the meantime.
    QPointer<SubtitleStyleProvider> self(this);
    QCoro::Task<SubtitleStyle> loading = SubtitleStyleService::getCurrentStyle();
    const SubtitleStyle style = co_await loading;
    if (!self)
        co_return;
    // m_currentStyle is set before loadCustomFonts, so the changed signals that loadCustomFonts
    // emits already carry the loaded style.
    m_currentStyle = style;
    QCoro::Task<> listing = loadCustomFonts();
    co_await listing;
    if (!self)
        co_return;
    // Every imported font, so each one draws at once when chosen; the current
    // style's font under the family the style names.
    for (const QVariantMap& row : std::as_const(m_customFonts)) {
        // A failing font is logged and skipped, so one bad file does not stop the rest from
        // registering.
        try {
            registerFontFile(row.value(QStringLiteral("font_family")).toString(),
                             row.value(QStringLiteral("file_path")).toString());
        } catch (const AppError& error) {
            LoggerService::e(QStringLiteral("Error registering custom font: ") + error.message());
        }
    }
    // Registering the current font file again under the style's family adds a substitution when
    // that family differs from the names inside the file.
    if (m_currentStyle.customFontId) {
        QCoro::Task<std::optional<QString>> finding =
            SubtitleStyleService::getFontPathById(*m_currentStyle.customFontId);
        const std::optional<QString> path = co_await finding;
        if (!self)
            co_return;
        if (path) {
            try {
                registerFontFile(m_currentStyle.fontFamily, *path);
            } catch (const AppError& error) {
                LoggerService::e(QStringLiteral("Error registering custom font: ") + error.message());
            }
        }
    }
    Q_EMIT changed();
}

void SubtitleStyleProvider::dispose() {
    // Stops a pending save, so an edit made less than kSaveDelayMs earlier is not written.
    m_saveTimer.stop();
}

void SubtitleStyleProvider::updateStyle(const SubtitleStyle::Changes& changes) {
    // The change applies at once for the view, while the write waits for the timer.
    m_currentStyle = m_currentStyle.copyWith(changes);
    Q_EMIT changed();
    m_saveTimer.start();
}

void SubtitleStyleProvider::updateStyle(const QVariantMap& values) {
    SubtitleStyle::Changes c;
    const auto number = [&](const char* key, std::optional<double>& field) {
        const QVariant value = values.value(QLatin1String(key));
        if (value.isValid() && !value.isNull())
            field = value.toDouble();
    };
    const auto text = [&](const char* key, std::optional<QString>& field) {
        const QVariant value = values.value(QLatin1String(key));
        if (value.isValid() && !value.isNull())
            field = value.toString();
    };
    number("fontSize", c.fontSize);
    text("color", c.color);
    text("edgeColor", c.edgeColor);
    number("edgeSize", c.edgeSize);
    text("fontWeight", c.fontWeight);
    text("fontStyle", c.fontStyle);
    text("textDecoration", c.textDecoration);
    number("bottomDistance", c.bottomDistance);
    number("lineHeight", c.lineHeight);
    number("letterSpacing", c.letterSpacing);
    text("fontFamily", c.fontFamily);
    const QVariant id = values.value(QStringLiteral("customFontId"));
    if (id.isValid() && !id.isNull())
        c.customFontId = id.toLongLong();
    // A missing clearCustomFontId reads as false.
    c.clearCustomFontId = values.value(QStringLiteral("clearCustomFontId")).toBool();
    updateStyle(c);
}

void SubtitleStyleProvider::toggleBold() {
    // Flips against the current value, so any fontWeight other than "bold" turns into "bold".
    updateStyle({.fontWeight = isBold() ? QStringLiteral("normal") : QStringLiteral("bold")});
}

void SubtitleStyleProvider::toggleItalic() {
    updateStyle({.fontStyle = isItalic() ? QStringLiteral("normal") : QStringLiteral("italic")});
}

void SubtitleStyleProvider::toggleUnderline() {
    updateStyle({.textDecoration = isUnderline() ? QStringLiteral("none") : QStringLiteral("underline")});
}

void SubtitleStyleProvider::resetToDefault() {
    // The timer is stopped first so that a pending save cannot write the old style back after the
    // reset.
    m_saveTimer.stop();
    m_currentStyle = SubtitleStyle::defaultStyle();
    SubtitleStyleService::resetToDefault();
    setError(std::nullopt);
    Q_EMIT changed();
}

void SubtitleStyleProvider::saveToStorage() {
    const QStringList problems = SubtitleStyleService::validateStyle(m_currentStyle);
    // When values are out of range, only the first message becomes the error and nothing is saved;
    // the in-memory style keeps the bad value.
    if (!problems.isEmpty()) {
        setError(problems.first());
        Q_EMIT changed();
        return;
    }
    SubtitleStyleService::setCurrentStyle(m_currentStyle);
    // Cleared quietly: the panel drops the message with its next change.
    setError(std::nullopt);
}

void SubtitleStyleProvider::registerFontFile(const QString& family, const QString& path) {
    // Checked before Qt loads anything, so a missing file gets its own message, which
    // importCustomFont's "does not exist" branch matches.
    if (!QFileInfo::exists(path))
        throw AppError(QStringLiteral("Font file does not exist: ") + path);
    // Qt reads the file again whenever it draws: registering once per path
    // keeps one entry per file, and the files in the fonts directory are never
    // replaced while the process runs.
    static QHash<QString, QStringList> registered;
    // The cache is process-wide and shared by every provider, keyed by path only.
    auto it = registered.constFind(path);
    if (it == registered.constEnd()) {
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            // Unregistered before the caller deletes the file.
            if (id >= 0)
                QFontDatabase::removeApplicationFont(id);
            throw AppError(QStringLiteral("Failed to load font to Qt: the file is not a font Qt can read: ") +
                           path);
        }
        // Only files that yielded at least one family are cached, so a failed path is tried again
        // on the next call.
        it = registered.insert(path, families);
    }
    // A family taken from the file name is not the one inside the file: the
    // name stands in for it.
    if (!it->contains(family))
        QFont::insertSubstitution(family, it->first());
}

// Parameters are taken by value because the coroutine keeps running after its caller has returned.
QCoro::Task<> SubtitleStyleProvider::selectFont(QString fontFamily, std::optional<qint64> customFontId) {
    QPointer<SubtitleStyleProvider> self(this);
    if (customFontId) {
        QCoro::Task<std::optional<QString>> finding = SubtitleStyleService::getFontPathById(*customFontId);
        const std::optional<QString> path = co_await finding;
        if (!self)
            co_return;
        if (path) {
            try {
                registerFontFile(fontFamily, *path);
            } catch (const AppError& error) {
                setError(QStringLiteral("Failed to select font: ") + error.message());
                Q_EMIT changed();
                // Rethrown after the error is shown, so selectFontFor's wrapper reports the
                // selection as failed; the style is left unchanged.
                throw;
            }
        }
    }
    // A null id sets clearCustomFontId, so choosing a built-in font drops any custom font stored
    // before.
    updateStyle({.fontFamily = fontFamily, .customFontId = customFontId, .clearCustomFontId = !customFontId});
    setError(std::nullopt);
}

QCoro::Task<> SubtitleStyleProvider::importCustomFont(QString path, QPointer<QObject> context) {
    QPointer<SubtitleStyleProvider> self(this);
    std::optional<QString> failure;
    try {
        QCoro::Task<QVariantMap> importing = SubtitleStyleService::importCustomFont(path);
        const QVariantMap imported = co_await importing;
        const qint64 id = imported.value(QStringLiteral("id")).toLongLong();
        const QString family = imported.value(QStringLiteral("fontFamily")).toString();
        try {
            registerFontFile(family, imported.value(QStringLiteral("path")).toString());
        } catch (const AppError& error) {
            failure = error.message();
        }
        // The service's record is removed when Qt refuses the file; if that removal throws, the
        // outer catch replaces the failure text with its error.
        if (failure) {
            // Nothing is kept of a file the renderer refused.
            QCoro::Task<> undoing = SubtitleStyleService::removeCustomFont(id);
            co_await undoing;
        }
        if (!failure) {
            if (!self)
                co_return;
            QCoro::Task<> listing = loadCustomFonts();
            co_await listing;
            if (!self)
                co_return;
            updateStyle({.fontFamily = family, .customFontId = id});
            setError(std::nullopt);
            co_return;
        }
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // With the provider gone there is nowhere to show a message, so the raw text is rethrown to
    // the caller.
    if (!self)
        throw AppError(*failure);

    const QString& text = *failure;
    // Each translated message needs the screen to be still shown, otherwise the raw text stays.
    // For example, "Font family \"Foo\" already exists" on a shown screen becomes the translated
    // sentence naming Foo.
    const bool shown = stillShown(context);
    QString message;
    if (text.contains(QLatin1String("already exists"))) {
        static const QRegularExpression familyPattern(QStringLiteral("Font family \"(.+?)\" already exists"));
        const QRegularExpressionMatch match = familyPattern.match(text);
        message = match.hasMatch() && shown
                      ? tr("Font family ") + u'"' + match.captured(1) + u'"' +
                            tr(" already exists. Please delete the existing font first or "
                               "rename the font file.")
                      : text;
    } else if (text.contains(QLatin1String("does not exist"))) {
        message = shown ? tr("Font file does not exist") : text;
    } else if (text.contains(QLatin1String("Unsupported font format"))) {
        message = shown ? tr("Unsupported font format. Only TTF, OTF, TTC are supported.") : text;
    } else {
        // Any other failure keeps its raw text behind a fixed prefix, whether the screen is shown
        // or not.
        message = QStringLiteral("Failed to import font: ") + text;
    }
    setError(message);
    Q_EMIT changed();
    // Throws the raw text rather than the displayed message, so importFontFile's failure string
    // carries the original wording.
    throw AppError(text);
}

QCoro::Task<> SubtitleStyleProvider::loadCustomFonts() {
    QPointer<SubtitleStyleProvider> self(this);
    // The first changed lets views refresh before the list arrives; the second follows either the
    // new list or the error.
    Q_EMIT changed();
    try {
        QCoro::Task<QList<QVariantMap>> listing = SubtitleStyleService::getCustomFonts();
        QList<QVariantMap> rows = co_await listing;
        if (!self)
            co_return;
        m_customFonts = std::move(rows);
    } catch (const std::exception& error) {
        // After a failure the previous list of fonts stays in place.
        if (!self)
            co_return;
        setError(QStringLiteral("Failed to load custom fonts: ") + errorText(error));
    }
    Q_EMIT changed();
}

QVariantList SubtitleStyleProvider::customFontsValue() const {
    QVariantList out;
    for (const QVariantMap& row : m_customFonts)
        out.append(row);
    return out;
}

QVariantList SubtitleStyleProvider::getAllAvailableFonts() const {
    // order keeps the first-seen order, while byFamily lets a custom font replace a built-in entry
    // of the same family in place; for example, a custom "Arial" row overwrites the built-in
    // "Arial" without adding a second entry.
    QStringList order;
    QHash<QString, QVariantMap> byFamily;
    for (const QString& name : SubtitleStyleService::getBuiltInFonts()) {
        order.append(name);
        byFamily.insert(name, QVariantMap{{QStringLiteral("id"), QVariant()},
                                          {QStringLiteral("font_family"), name},
                                          {QStringLiteral("isBuiltIn"), true}});
    }
    for (const QVariantMap& row : m_customFonts) {
        const QString family = row.value(QStringLiteral("font_family")).toString();
        QVariantMap entry = row;
        entry.insert(QStringLiteral("isBuiltIn"), false);
        if (!byFamily.contains(family))
            order.append(family);
        byFamily.insert(family, entry);
    }
    QVariantList out;
    for (const QString& family : order)
        out.append(byFamily.value(family));
    return out;
}

int SubtitleStyleProvider::selectFontFor(const QString& fontFamily, const QVariant& customFontId) {
    // Tokens increase with every call and are shared by selection and import, so each answer
    // matches exactly one request.
    const int token = m_nextToken++;
    const std::optional<qint64> id = customFontId.isValid() && !customFontId.isNull()
                                         ? std::optional<qint64>(customFontId.toLongLong())
                                         : std::nullopt;
    // An immediately invoked coroutine lambda whose arguments are copies, so it does not depend on
    // the caller's references once the token has been returned.
    [](QPointer<SubtitleStyleProvider> self, int token, QString family,
       std::optional<qint64> id) -> QCoro::Task<> {
        bool ok = true;
        try {
            QCoro::Task<> selecting = self->selectFont(family, id);
            co_await selecting;
        } catch (const std::exception& error) {
            LoggerService::e(QStringLiteral("Error selecting font: ") + errorText(error));
            ok = false;
        }
        // Queued: when every step finished at once the caller has not got
        // its token yet and would drop the answer.
        if (self)
            QMetaObject::invokeMethod(
                self, [self, token, ok] { Q_EMIT self->fontSelected(token, ok); }, Qt::QueuedConnection);
    }(this, token, fontFamily, id);
    return token;
}

int SubtitleStyleProvider::importFontFile(const QVariant& file, QObject* context) {
    const int token = m_nextToken++;
    const QUrl url = file.toUrl();
    // Accepts a file URL, as a file dialog gives, and otherwise treats the value as a plain path
    // string.
    const QString path = url.isLocalFile() ? url.toLocalFile() : file.toString();
    [](QPointer<SubtitleStyleProvider> self, int token, QString path,
       QPointer<QObject> context) -> QCoro::Task<> {
        std::optional<QString> failure;
        try {
            QCoro::Task<> importing = self->importCustomFont(path, context);
            co_await importing;
        } catch (const std::exception& error) {
            failure = errorText(error);
        }
        if (self)
            QMetaObject::invokeMethod(
                self,
                [self, token, failure] {
                    // Success means no failure text was recorded, and in that case the message is
                    // empty.
                    Q_EMIT self->importFinished(token, !failure, failure.value_or(QString()));
                },
                Qt::QueuedConnection);
    }(this, token, path, context);
    return token;
}
