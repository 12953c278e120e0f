#pragma once

#include "player_session.h"
#include "source_list_model.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <memory>

class LoadControl;

// The home page's work: loading the list, opening, deleting and refreshing
// sources. Results that arrive after the page has gone are dropped.
class HomeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(SourceListModel* sources READ sources CONSTANT)
    // Text of the modal progress dialog; empty when none is shown.
    Q_PROPERTY(QString busyText READ busyText NOTIFY busyTextChanged)
    // True while the progress dialog shows work the user may cancel.
    Q_PROPERTY(bool busyCancellable READ busyCancellable NOTIFY busyTextChanged)
    // How far the load is, 0 to 1; -1 while it cannot be told.
    Q_PROPERTY(qreal busyProgress READ busyProgress NOTIFY busyProgressChanged)

public:
    explicit HomeController(QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    SourceListModel* sources() { return &m_sources; }
    QString busyText() const { return m_busyText; }
    bool busyCancellable() const { return m_load != nullptr; }
    qreal busyProgress() const { return m_busyProgress; }

    Q_INVOKABLE void reload();
    Q_INVOKABLE void openSource(int row);
    Q_INVOKABLE void deleteSource(int row);
    Q_INVOKABLE void refreshCache(int row);
    // Stops opening a source; nothing is opened and nothing is reported.
    Q_INVOKABLE void cancelOpening();
    // "local", "url" or "text" for the dialog.
    Q_INVOKABLE QString kindOf(int row) const;

Q_SIGNALS:
    void loadingChanged();
    void busyTextChanged();
    void busyProgressChanged();
    // kind: "success" or "error"
    void notify(const QString& kind, const QString& text);
    void sourceOpened(PlayerSession* session);

private:
    void setLoading(bool loading);
    void setBusyText(const QString& text);
    void setBusyProgress(qreal progress);
    void showLoadProgress();
    void endLoad();

    // Only the open source's channels are kept: a session goes when the next one opens.
    QPointer<PlayerSession> m_openSession;
    bool m_loading = true;
    QString m_busyText;
    qreal m_busyProgress = -1;
    // The source being opened, shown in figures every few tenths of a second.
    std::shared_ptr<LoadControl> m_load;
    QTimer m_progressTimer;
    SourceListModel m_sources;
};
