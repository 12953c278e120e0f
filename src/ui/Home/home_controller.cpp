/*
 * Drives the home page. reload fetches every source into the list model. openSource loads a
 * source's channels, groups them into a catalog and hands QML a new PlayerSession. deleteSource
 * and refreshCache call the source service and then reload. Each async step runs in a coroutine
 * that reaches the controller only through a QPointer and returns once the controller is gone. A
 * shared LoadControl links an open in progress to the progress timer, cancellation and
 * busyCancellable. A non-empty busyText keeps a second open or cache refresh from starting.
 */
#include "home_controller.h"

#include "player_session.h"
#include "playlist/background_task.h"
#include "playlist/load_control.h"
#include "playlist/m3u_source_service.h"
#include "shell/logger_service.h"
#include "source_form.h"

#include <QCoroFuture>
#include <QLocale>
#include <algorithm>
#include <qcorotask.h>

namespace {

QString errorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

} // namespace

HomeController::HomeController(QObject* parent)
    : QObject(parent) {
    // 200 ms gives five progress updates a second while a source opens.
    m_progressTimer.setInterval(200);
    connect(&m_progressTimer, &QTimer::timeout, this, &HomeController::showLoadProgress);
}

void HomeController::showLoadProgress() {
    if (!m_load)
        return;
    const QLocale locale;
    const auto megabytes = [&](qint64 bytes) {
        // For example, 5,242,880 bytes shows as "5.0" in a locale with a dot separator.
        return locale.toString(double(bytes) / (1024 * 1024), 'f', 1);
    };
    // The bar follows the reader, which keeps pace with a download as it
    // arrives; a bar that moves a few times a second also costs far less to
    // draw than a turning spinner, which a software renderer redraws whole.
    const qint64 total = m_load->readTotal();
    const bool reading =
        m_load->stage() == LoadControl::Stage::downloading || m_load->stage() == LoadControl::Stage::reading;
    // A fraction is shown only while downloading or reading with a known readTotal. For 3 MB read
    // of 12 MB it is 0.25; the clamp caps any overshoot at 1. Otherwise the value is -1, for a bar
    // that cannot tell how far it is.
    setBusyProgress(reading && total > 0 ? std::clamp(qreal(m_load->bytesRead()) / qreal(total), 0.0, 1.0)
                                         : -1);
    switch (m_load->stage()) {
    case LoadControl::Stage::starting:
        setBusyText(tr("Loading channel list..."));
        break;
    case LoadControl::Stage::downloading:
        // bytesTotal is 0 or less when the size is unknown, so only the amount done is shown.
        if (m_load->bytesTotal() > 0)
            setBusyText(tr("Downloading... %1 of %2 MB")
                            .arg(megabytes(m_load->bytesDone()), megabytes(m_load->bytesTotal())));
        else
            setBusyText(tr("Downloading... %1 MB").arg(megabytes(m_load->bytesDone())));
        break;
    case LoadControl::Stage::reading:
        setBusyText(tr("Reading channels... %1").arg(locale.toString(m_load->entriesRead())));
        break;
    case LoadControl::Stage::grouping:
        setBusyText(tr("Grouping %1 channels...").arg(locale.toString(m_load->entriesRead())));
        break;
    }
}

void HomeController::endLoad() {
    m_progressTimer.stop();
    // The LoadControl is dropped before busyText is cleared. The busyTextChanged that follows then
    // makes QML read busyCancellable as false.
    m_load.reset();
    setBusyProgress(-1);
    setBusyText({});
}

void HomeController::cancelOpening() {
    if (!m_load)
        return;
    LoggerService::i(QStringLiteral("Opening the source cancelled by the user"));
    // The opening coroutine holds its own share of the LoadControl. It sees the cancel and returns
    // without reporting, because endLoad has already closed the dialog here.
    m_load->cancel();
    endLoad();
}

void HomeController::setLoading(bool loading) {
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void HomeController::setBusyProgress(qreal progress) {
    if (progress == m_busyProgress)
        return;
    m_busyProgress = progress;
    Q_EMIT busyProgressChanged();
}

void HomeController::setBusyText(const QString& text) {
    if (text == m_busyText)
        return;
    m_busyText = text;
    Q_EMIT busyTextChanged();
}

QString HomeController::kindOf(int row) const {
    // A row that no longer exists gives an empty kind.
    const M3USource* source = m_sources.at(row);
    return source ? SourceForm::kindFor(source->type()) : QString();
}

void HomeController::reload() {
    setLoading(true);
    // The lambda has no captures and takes its arguments by value. The coroutine frame keeps its
    // own QPointer, which goes null if the controller is destroyed before the await resumes.
    [](QPointer<HomeController> self) -> QCoro::Task<> {
        try {
            QList<M3USource> sources = co_await M3USourceService::getAllSources();
            if (!self)
                co_return;
            self->m_sources.setSources(std::move(sources));
            self->setLoading(false);
        } catch (const std::exception& error) {
            if (!self)
                co_return;
            self->setLoading(false);
            Q_EMIT self->notify(QStringLiteral("error"),
                                tr("Failed to load sources: %1").arg(errorText(error)));
        }
    }(this);
}

void HomeController::openSource(int row) {
    const M3USource* picked = m_sources.at(row);
    // A non-empty busyText means an open or a cache refresh is already running.
    if (!picked || !m_busyText.isEmpty())
        return;
    // The last source's channels are of no use from here on: freed now, they
    // neither add to this load's peak nor compete with its parse at the end.
    if (m_openSession)
        m_openSession->deleteLater();
    // A fresh LoadControl for each open. Holding it makes busyCancellable true and gives
    // showLoadProgress something to read.
    m_load = std::make_shared<LoadControl>();
    setBusyText(tr("Loading channel list..."));
    m_progressTimer.start();
    [](QPointer<HomeController> self, M3USource source, std::shared_ptr<LoadControl> load) -> QCoro::Task<> {
        try {
            QCoro::Task<M3USourceOpenResult> opening = M3USourceService::openSource(source, load);
            M3USourceOpenResult opened = co_await opening;
            // A cancel made during the open throws LoadCancelled here, which is caught below
            // without any report.
            load->throwIfCancelled();
            load->setStage(LoadControl::Stage::grouping);
            QList<ChannelWithRoutes> channels = std::move(opened.channels);
            // Grouped here too, so the first opening of the browser has nothing left to do.
            QFuture<std::shared_ptr<ChannelCatalog>> grouping =
                runInBackground([channels] { return std::make_shared<ChannelCatalog>(channels); });
            std::shared_ptr<ChannelCatalog> catalog = co_await grouping;
            // The load's own flag is checked because a cancel during grouping has already run
            // endLoad.
            if (!self || load->isCancelled())
                co_return;
            self->endLoad();
            // Any session still set is released before the new one replaces it, so at most one
            // session's channels stay alive.
            if (self->m_openSession)
                self->m_openSession->deleteLater();
            auto* session = new PlayerSession(std::move(source), std::move(channels), opened.epgUrl, self,
                                              std::move(catalog));
            self->m_openSession = session;
            Q_EMIT self->sourceOpened(session);
        } catch (const LoadCancelled&) {
            // The dialog has already closed.
        } catch (const std::exception& error) {
            // An error after a cancel is dropped because the dialog has already closed.
            if (!self || load->isCancelled())
                co_return;
            self->endLoad();
            Q_EMIT self->notify(QStringLiteral("error"), tr("Load failed: %1").arg(errorText(error)));
        }
    }(this, *picked, m_load);
}

void HomeController::deleteSource(int row) {
    const M3USource* picked = m_sources.at(row);
    if (!picked)
        return;
    // A delete sets no busyText, so it is not blocked by, and does not block, an open or a
    // refresh.
    [](QPointer<HomeController> self, M3USource source) -> QCoro::Task<> {
        try {
            co_await M3USourceService::deleteSource(source);
            if (!self)
                co_return;
            Q_EMIT self->notify(QStringLiteral("success"), tr("Source \"%1\" deleted").arg(source.name()));
            // The list is fetched again so the deleted row disappears.
            self->reload();
        } catch (const std::exception& error) {
            if (self)
                Q_EMIT self->notify(QStringLiteral("error"), tr("Delete failed: %1").arg(errorText(error)));
        }
    }(this, *picked);
}

void HomeController::refreshCache(int row) {
    const M3USource* picked = m_sources.at(row);
    if (!picked || !m_busyText.isEmpty())
        return;
    // A refresh sets busyText without a LoadControl. The dialog then shows no progress and cannot
    // be cancelled.
    setBusyText(tr("Updating cache..."));
    [](QPointer<HomeController> self, M3USource source) -> QCoro::Task<> {
        try {
            co_await M3USourceService::updateSourceCache(source);
            if (!self)
                co_return;
            self->setBusyText({});
            Q_EMIT self->notify(QStringLiteral("success"), tr("Cache updated successfully"));
            self->reload();
        } catch (const std::exception& error) {
            if (!self)
                co_return;
            self->setBusyText({});
            Q_EMIT self->notify(QStringLiteral("error"),
                                tr("Failed to update cache: %1").arg(errorText(error)));
        }
    }(this, *picked);
}
