#pragma once

#include "header_rows_model.h"
#include "playlist/m3u_source.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

class SourceListModel;

// State and rules of the create/edit source dialog: fills itself from a
// source when editing, validates in a fixed order, stores through the
// source service and reports the stored source's name.
class SourceForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY nameChanged)
    Q_PROPERTY(QString address MEMBER m_address NOTIFY addressChanged)
    Q_PROPERTY(QString text MEMBER m_text NOTIFY textChanged)
    Q_PROPERTY(QString userAgent MEMBER m_userAgent NOTIFY userAgentChanged)
    Q_PROPERTY(QString epgUrl MEMBER m_epgUrl NOTIFY epgUrlChanged)
    Q_PROPERTY(QString pickedPath READ pickedPath NOTIFY pickedPathChanged)
    Q_PROPERTY(QString pickedFileName READ pickedFileName NOTIFY pickedPathChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(HeaderRowsModel* headerRows READ headerRows CONSTANT)

public:
    explicit SourceForm(QObject* parent = nullptr);

    // "local", "url" or "text": the dialog kind of a source type.
    static QString kindFor(M3USourceType type);

    QString kind() const { return m_kind; }
    void setKind(const QString& kind);
    bool editing() const { return m_source.has_value(); }
    QString title() const;
    QString pickedPath() const { return m_pickedPath; }
    QString pickedFileName() const;
    QString error() const { return m_error; }
    bool submitting() const { return m_submitting; }
    HeaderRowsModel* headerRows() { return &m_headerRows; }

    Q_INVOKABLE void beginCreate();
    Q_INVOKABLE void beginEdit(SourceListModel* sources, int row);
    void beginEdit(const M3USource& source);

    Q_INVOKABLE void addHeaderRow() { m_headerRows.addRow(); }
    // Called with the path the system file chooser returned.
    Q_INVOKABLE void setPickedFile(const QString& path);
    Q_INVOKABLE void setPickedUrl(const QUrl& url) { setPickedFile(url.toLocalFile()); }

    // Validates; on success stores asynchronously and emits finished().
    // Returns false when a check failed (the error is set).
    Q_INVOKABLE bool submit();

    void setField(const char* property, const QString& value) { setProperty(property, value); }

Q_SIGNALS:
    void kindChanged();
    void editingChanged();
    void titleChanged();
    void nameChanged();
    void addressChanged();
    void textChanged();
    void userAgentChanged();
    void epgUrlChanged();
    void pickedPathChanged();
    void errorChanged();
    void submittingChanged();
    void finished(const QString& storedName);

private:
    void reset();
    void emitFieldsChanged();
    void setError(const QString& error);
    void setSubmitting(bool submitting);
    void store(M3USourceType type, const QString& content);

    QString m_kind = QStringLiteral("local");
    std::optional<M3USource> m_source;
    QString m_name, m_address, m_text, m_userAgent, m_epgUrl, m_pickedPath, m_error;
    bool m_submitting = false;
    HeaderRowsModel m_headerRows;
};
