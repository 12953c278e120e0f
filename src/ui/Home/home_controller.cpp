#include "home_controller.h"

#include "player_session.h"
#include "playlist/m3u_source_service.h"
#include "playlist/m3u_worker.h"
#include "shell/logger_service.h"
#include "source_form.h"

#include <QCoroFuture>
#include <qcorotask.h>

namespace {

QString errorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

} // namespace

HomeController::HomeController(QObject* parent)
    : QObject(parent) {}

void HomeController::setLoading(bool loading) {
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void HomeController::setBusyText(const QString& text) {
    if (text == m_busyText)
        return;
    m_busyText = text;
    Q_EMIT busyTextChanged();
}

QString HomeController::kindOf(int row) const {
    const M3USource* source = m_sources.at(row);
    return source ? SourceForm::kindFor(source->type()) : QString();
}

void HomeController::reload() {
    setLoading(true);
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
    if (!picked || !m_busyText.isEmpty())
        return;
    setBusyText(tr("Loading channel list..."));
    [](QPointer<HomeController> self, M3USource source) -> QCoro::Task<> {
        try {
            M3USourceLoadResult loaded = co_await M3USourceService::loadSource(source);
            QList<ChannelWithRoutes> channels =
                co_await M3UWorker::mergeChannelsInBackground(loaded.channels);
            if (!self)
                co_return;
            self->setBusyText({});
            if (self->m_openSession)
                self->m_openSession->deleteLater();
            auto* session = new PlayerSession(std::move(source), std::move(channels), loaded.epgUrl, self);
            self->m_openSession = session;
            Q_EMIT self->sourceOpened(session);
        } catch (const std::exception& error) {
            if (!self)
                co_return;
            self->setBusyText({});
            Q_EMIT self->notify(QStringLiteral("error"), tr("Load failed: %1").arg(errorText(error)));
        }
    }(this, *picked);
}

void HomeController::deleteSource(int row) {
    const M3USource* picked = m_sources.at(row);
    if (!picked)
        return;
    [](QPointer<HomeController> self, M3USource source) -> QCoro::Task<> {
        try {
            co_await M3USourceService::deleteSource(source);
            if (!self)
                co_return;
            Q_EMIT self->notify(QStringLiteral("success"), tr("Source \"%1\" deleted").arg(source.name()));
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
