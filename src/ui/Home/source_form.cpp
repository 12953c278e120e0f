/*
 * Backs the create/edit source dialog. beginCreate and beginEdit reset every field. beginEdit then
 * copies a source's values in and keeps the source itself, so editing() is true and the save
 * updates it instead of creating a new one. QML writes the plain fields directly. submit checks
 * them in a fixed order and stops at the first failure with an error message. store passes trimmed
 * values to the source service in a coroutine that emits finished or sets the error. submitting
 * stays true from a passing submit until a failure or the next reset, which blocks a second
 * submit.
 */
#include "source_form.h"

#include "playlist/m3u_source_service.h"
#include "source_list_model.h"

#include <qcorotask.h>

namespace {

std::optional<QString> presentIfNotEmpty(const QString& text) {
    // "  " gives nullopt and " Mozilla " gives "Mozilla", so an untouched field is stored as
    // absent rather than empty.
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

QString SourceForm::kindFor(M3USourceType type) {
    switch (type) {
    case M3USourceType::localFile:
        return QStringLiteral("local");
    case M3USourceType::onlineUrl:
        return QStringLiteral("url");
    case M3USourceType::textContent:
        return QStringLiteral("text");
    }
    // A value outside the three listed types gives an empty kind.
    return {};
}

SourceForm::SourceForm(QObject* parent)
    : QObject(parent) {}

void SourceForm::setKind(const QString& kind) {
    if (kind == m_kind)
        return;
    m_kind = kind;
    Q_EMIT kindChanged();
    // The title is derived from the kind, so it changes with it.
    Q_EMIT titleChanged();
}

QString SourceForm::title() const {
    if (editing())
        return tr("Edit Source");
    // Editing takes precedence, so an edit shows one title whatever the kind.
    if (m_kind == QLatin1String("local"))
        return tr("Add Local M3U File");
    if (m_kind == QLatin1String("url"))
        return tr("Add Online M3U Link");
    if (m_kind == QLatin1String("text"))
        return tr("Add M3U Text Content");
    return tr("Add Source");
}

QString SourceForm::pickedFileName() const {
    // "/home/a/list.m3u" gives "list.m3u"; a path without '/' comes back whole.
    return m_pickedPath.section(u'/', -1);
}

// reset and beginEdit assign the MEMBER fields directly, bypassing their notify signals. This one
// burst tells every binding to read them again.
void SourceForm::emitFieldsChanged() {
    Q_EMIT editingChanged();
    Q_EMIT titleChanged();
    Q_EMIT nameChanged();
    Q_EMIT addressChanged();
    Q_EMIT textChanged();
    Q_EMIT userAgentChanged();
    Q_EMIT epgUrlChanged();
    Q_EMIT pickedPathChanged();
}

void SourceForm::reset() {
    m_source.reset();
    // The kind is left as it was; beginEdit sets it from the source.
    m_name = m_address = m_text = m_userAgent = m_epgUrl = m_pickedPath = QString();
    m_headerRows.clear();
    setError({});
    // Clears a submitting flag left set by an earlier successful store.
    setSubmitting(false);
    emitFieldsChanged();
}

void SourceForm::beginCreate() {
    reset();
}

void SourceForm::beginEdit(SourceListModel* sources, int row) {
    const M3USource* source = sources ? sources->at(row) : nullptr;
    if (source)
        beginEdit(*source);
    else
        reset();
}

void SourceForm::beginEdit(const M3USource& source) {
    reset();
    // Set after reset, which cleared it, so editing() is true from here on.
    m_source = source;
    setKind(kindFor(source.type()));
    m_name = source.name();
    switch (source.type()) {
    case M3USourceType::textContent:
        m_text = source.content();
        break;
    case M3USourceType::onlineUrl:
        m_address = source.content();
        break;
    case M3USourceType::localFile:
        // For a local source the stored content is the file path.
        m_pickedPath = source.content();
        break;
    }
    m_userAgent = source.userAgent().value_or(QString());
    m_epgUrl = source.epgUrl().value_or(QString());
    if (source.customHeaders())
        for (const auto& [name, value] : *source.customHeaders())
            m_headerRows.addRow(name, value);
    emitFieldsChanged();
}

void SourceForm::setPickedFile(const QString& path) {
    m_pickedPath = path;
    Q_EMIT pickedPathChanged();
    // A name is only filled in from the file when none was typed yet.
    if (m_name.isEmpty()) {
        m_name = M3USourceService::sourceFromPickedFile(path).name();
        Q_EMIT nameChanged();
    }
}

void SourceForm::setError(const QString& error) {
    if (error == m_error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void SourceForm::setSubmitting(bool submitting) {
    if (submitting == m_submitting)
        return;
    m_submitting = submitting;
    Q_EMIT submittingChanged();
}

bool SourceForm::submit() {
    if (m_submitting)
        return false;
    setError({});
    // The checks run name first, then the fields of the chosen kind. The first failure's message
    // is the one shown.
    if (m_name.trimmed().isEmpty()) {
        setError(tr("Please enter source name"));
        return false;
    }
    // Only the presence of a path is checked here; whether the file can be read is not.
    if (m_kind == QLatin1String("local") && m_pickedPath.isEmpty()) {
        setError(tr("Please select a local file"));
        return false;
    }
    if (m_kind == QLatin1String("url")) {
        if (m_address.trimmed().isEmpty()) {
            setError(tr("Please enter URL"));
            return false;
        }
        if (!M3USourceService::validateUrl(m_address.trimmed())) {
            setError(tr("Invalid URL format"));
            return false;
        }
    }
    if (m_kind == QLatin1String("text")) {
        if (m_text.trimmed().isEmpty()) {
            setError(tr("Please enter M3U text content"));
            return false;
        }
        // The text is validated as typed but stored trimmed.
        if (!M3USourceService::validateM3UContent(m_text)) {
            setError(tr("Invalid M3U format"));
            return false;
        }
    }

    // Set before the store starts, so a submit made while it runs returns false at the top.
    setSubmitting(true);
    if (m_kind == QLatin1String("local"))
        store(M3USourceType::localFile, m_pickedPath);
    else if (m_kind == QLatin1String("url"))
        store(M3USourceType::onlineUrl, m_address.trimmed());
    else if (m_kind == QLatin1String("text"))
        store(M3USourceType::textContent, m_text.trimmed());
    else {
        // An unrecognised kind stores nothing, clears submitting and sets an error.
        setSubmitting(false);
        setError(tr("Operation failed: %1").arg(tr("Unknown source type")));
    }
    return true;
}

void SourceForm::store(M3USourceType type, const QString& content) {
    const QString name = m_name.trimmed();
    const std::optional<QString> userAgent = presentIfNotEmpty(m_userAgent);
    const std::optional<QString> epgUrl = presentIfNotEmpty(m_epgUrl);
    // When every header row has an empty name or value, no header map is stored at all.
    const HeaderMap collected = m_headerRows.collect();
    const std::optional<HeaderMap> headers = collected.isEmpty() ? std::nullopt : std::optional(collected);
    // Copied so that a reset of the form during the await cannot change what is saved.
    const std::optional<M3USource> editedSource = m_source;

    // The lambda has no captures and takes every value by copy. The coroutine owns all it needs
    // even if the form goes away, and the QPointer tells it whether the form is still there.
    [](QPointer<SourceForm> self, M3USourceType type, QString name, QString content,
       std::optional<QString> userAgent, std::optional<QString> epgUrl, std::optional<HeaderMap> headers,
       std::optional<M3USource> edited) -> QCoro::Task<> {
        try {
            if (edited) {
                // The edited source keeps its type and any field not listed here; the type
                // argument is only used when creating.
                const M3USource updated = edited->copyWith({.name = name,
                                                            .content = content,
                                                            .userAgent = Nullable<QString>{userAgent},
                                                            .epgUrl = Nullable<QString>{epgUrl},
                                                            .customHeaders = Nullable<HeaderMap>{headers}});
                co_await M3USourceService::updateSource(updated);
            } else {
                co_await M3USourceService::createSource(name, type, content, userAgent, epgUrl, headers);
            }
            // On success submitting stays true; finished carries the trimmed name that was stored.
            if (self)
                Q_EMIT self->finished(name);
        } catch (const std::exception& error) {
            if (!self)
                co_return;
            self->setSubmitting(false);
            self->setError(tr("Operation failed: %1").arg(QString::fromUtf8(error.what())));
        }
    }(this, type, name, content, userAgent, epgUrl, headers, editedSource);
}
