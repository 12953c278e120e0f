/*
 * Runs the player page: starting, switching and disposing playback engines for the channels of a
 * PlayerSession, loading the guide and leaving the page. playChannel, switchChannel,
 * switchToPrevious, changeRoute and changeEngine all end in _initializePlayer. That method
 * disposes the current controller, creates a new one through PlayerFactory and installs it only if
 * the page is still shown. m_initializing drops overlapping starts. m_shown is cleared by leave
 * and checked after each await, and a QPointer tells whether the page survived the await. The
 * guide hooks are one static set shared by every controller.
 */
#include "player_page_controller.h"

#include "playback/player_controller.h"
#include "playback/player_factory.h"
#include "playlist/background_task.h"
#include "shell/app_error.h"
#include "shell/logger_service.h"
#include "shell/setting_enums.h"
#include "shell/settings_provider.h"
#include "shell/settings_service.h"

#include <QCoroFuture>

namespace {

// A function-local static, so setGuideHooks replaces the hooks for every page controller at once.
PlayerPageController::GuideHooks& guideHooks() {
    static PlayerPageController::GuideHooks hooks;
    return hooks;
}

} // namespace

void PlayerPageController::setGuideHooks(GuideHooks hooks) {
    guideHooks() = std::move(hooks);
}

PlayerPageController::PlayerPageController(QObject* parent)
    : QObject(parent) {
    // The engine menu follows the stored choice, whoever changes it.
    connect(&SettingsProvider::instance(), &SettingsProvider::playerEngineChanged, this,
            &PlayerPageController::playerEngineChanged);
}

// A page torn down without leaving (the application quitting) still stops
// its engine: the controller releases it when destroyed.
PlayerPageController::~PlayerPageController() = default;

// Changing the session does not reset m_currentChannel. currentChannel's bounds check is what
// keeps an old index from reading past the new channel list.
void PlayerPageController::setSession(PlayerSession* session) {
    if (session == m_session)
        return;
    m_session = session;
    Q_EMIT sessionChanged();
}

void PlayerPageController::setWindowManager(WindowManager* manager) {
    if (manager == m_windowManager)
        return;
    m_windowManager = manager;
    Q_EMIT windowManagerChanged();
}

const ChannelWithRoutes* PlayerPageController::currentChannel() const {
    // This covers no session, the initial -1 and an index left over from a longer list.
    if (!m_session || m_currentChannel < 0 || m_currentChannel >= m_session->channels().size())
        return nullptr;
    // The pointer points into the session's list and is meant for immediate use, not for keeping.
    return &m_session->channels()[m_currentChannel];
}

QString PlayerPageController::channelName() const {
    const ChannelWithRoutes* channel = currentChannel();
    return channel ? channel->name : QString();
}

int PlayerPageController::routeTotal() const {
    const ChannelWithRoutes* channel = currentChannel();
    return channel ? int(channel->routes.size()) : 0;
}

std::optional<M3UChannel> PlayerPageController::routeChannel() const {
    const ChannelWithRoutes* channel = currentChannel();
    return channel ? channel->getRouteByIndex(m_currentRoute) : std::nullopt;
}

bool PlayerPageController::canSwitchEngine() const {
    const std::optional<M3UChannel> entry = routeChannel();
    return entry && PlayerFactory::canSwitchPlayerEngine(*entry);
}

QString PlayerPageController::streamType() const {
    const std::optional<M3UChannel> entry = routeChannel();
    return entry ? entry->streamType : QString();
}

QString PlayerPageController::playerEngine() const {
    return toName(SettingsService::getPlayerEngine());
}

// Requires a session and a shown page. m_guideTaken is set even without a load hook, so leave
// still calls the cancel hook.
void PlayerPageController::preloadGuide() {
    if (!m_session || !m_shown)
        return;
    m_guideTaken = true;
    if (guideHooks().load)
        startGuideLoad();
}

QCoro::Task<> PlayerPageController::startGuideLoad() {
    QPointer<PlayerPageController> self(this);
    const QPointer<PlayerSession> session = m_session;
    // A million entries take most of a second to gather: that happens on a
    // worker. They come back moved out of a shared box: the future's own copy
    // would otherwise be the last one, freed here.
    QFuture<std::shared_ptr<QList<M3UChannel>>> gathering = runInBackground([channels = session->channels()] {
        auto entries = std::make_shared<QList<M3UChannel>>();
        entries->reserve(channels.size());
        for (const ChannelWithRoutes& channel : channels)
            entries->append(channel.defaultChannel());
        return entries;
    });
    const std::shared_ptr<QList<M3UChannel>> gathered = co_await gathering;
    // Moving the entries out of the shared box leaves this frame with the only copy of the list.
    QList<M3UChannel> entries = std::move(*gathered);
    // Left meanwhile: the page's leaving has already cancelled the guide, so none starts.
    if (self && m_shown && session && session == m_session && guideHooks().load)
        guideHooks().load(session->source(), entries, session->epgUrl());
    // The entries go to releaseInBackground whether or not the load hook ran.
    releaseInBackground(std::move(entries));
}

void PlayerPageController::playChannel(int channelIndex, int route) {
    // Only the channel index is checked here. An invalid route throws inside _initializePlayer and
    // reaches the user through playbackError.
    if (!m_session || channelIndex < 0 || channelIndex >= m_session->channels().size())
        return;
    _initializePlayer(channelIndex, route);
}

bool PlayerPageController::switchChannel(int step) {
    if (!currentChannel())
        return false;
    const qsizetype count = m_session->channels().size();
    // Any positive step moves forward by one and any other step moves back by one. With 5
    // channels, back from 0 gives (0+4)%5 = 4, and forward from 4 gives 0.
    const int next = int((m_currentChannel + (step > 0 ? 1 : count - 1)) % count);
    LoggerService::i((step > 0 ? QStringLiteral("[PlayerPage] Switching to next channel: ")
                               : QStringLiteral("[PlayerPage] Switching to previous channel: ")) +
                     m_session->channels()[next].name);
    _initializePlayer(next, 1);
    return true;
}

bool PlayerPageController::switchToPrevious() {
    if (!m_session)
        return false;
    // Previous is recorded only when a start succeeds on a different channel. Until then, the
    // first recent channel other than the current one is used, at route 1.
    int channel = m_previousChannel;
    int route = m_previousRoute;
    if (channel < 0) {
        for (const int recent : m_session->marks().recents()) {
            if (recent != m_currentChannel) {
                channel = recent;
                route = 1;
                break;
            }
        }
    }
    if (channel < 0 || channel >= m_session->channels().size())
        return false;
    LoggerService::i(QStringLiteral("[PlayerPage] Switching back to channel: ") +
                     m_session->channels()[channel].name);
    _initializePlayer(channel, route);
    return true;
}

void PlayerPageController::changeRoute(int route) {
    // Needs a current channel. Asking for the route already playing does nothing.
    if (m_currentChannel < 0 || route == m_currentRoute)
        return;
    _initializePlayer(m_currentChannel, route);
}

void PlayerPageController::changeEngine(const QString& engine) {
    const PlayerEngine wanted = playerEngineFromName(engine);
    if (wanted == SettingsService::getPlayerEngine())
        return;
    // The setting is stored before the restart, so the new engine is created with it. Without a
    // current channel, only the setting changes.
    SettingsService::setPlayerEngine(wanted);
    if (m_currentChannel >= 0)
        _initializePlayer(m_currentChannel, m_currentRoute);
}

QCoro::Task<> PlayerPageController::_initializePlayer(int channelIndex, int route) {
    // A request made while another start is running is dropped, not queued.
    if (m_initializing) {
        LoggerService::i(QStringLiteral("[PlayerPage] Already initializing, skipping..."));
        co_return;
    }
    if (!m_session || !m_shown)
        co_return;
    QPointer<PlayerPageController> self(this);
    // Copies: the page may be gone when the awaits return.
    const ChannelWithRoutes channel = m_session->channels()[channelIndex];
    const M3USource source = m_session->source();

    // The view drops the old video and shows the loading cover in the same update.
    std::unique_ptr<PlayerController> old = std::move(m_controller);
    m_initializing = true;
    Q_EMIT stateChanged();

    std::unique_ptr<PlayerController> created;
    std::optional<QString> failure;
    try {
        if (old) {
            LoggerService::i(QStringLiteral("[PlayerPage] Disposing old player..."));
            QCoro::Task<> disposing = old->dispose();
            co_await disposing;
            old.reset();
        }
        // The old engine's dispose may outlast the page. Members are touched only if self still
        // exists.
        if (!self || !m_shown) {
            if (self)
                m_initializing = false;
            co_return; // left while the old engine went: start none
        }
        resetWindowTitle();
        Q_EMIT playerStarting();

        const std::optional<M3UChannel> entry = channel.getRouteByIndex(route);
        // This throw is caught below and takes the failure path like any engine error.
        if (!entry)
            throw AppError(QStringLiteral("Invalid route index: ") + QString::number(route));
        LoggerService::i(QStringLiteral("[PlayerPage] Creating player for channel: ") + channel.name +
                         QStringLiteral(", route: ") + QString::number(route));
        LoggerService::i(QStringLiteral("[PlayerPage] Stream type: ") + entry->streamType);
        LoggerService::i(QStringLiteral("[PlayerPage] License type: ") +
                         entry->licenseType.value_or(QStringLiteral("null")));

        // created is kept outside the try, so the failure path can dispose an engine whose
        // initialize threw.
        created = PlayerFactory::createPlayer(*entry, source);
        QCoro::Task<> initializing = created->initialize();
        co_await initializing;
    } catch (const AppError& error) {
        failure = error.message();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }

    // On failure the old engine is already gone and the current channel and route stay as they
    // were, so nothing plays. The error is emitted only while the page is shown.
    if (failure) {
        LoggerService::e(QStringLiteral("[PlayerPage] Error initializing player: ") + *failure);
        if (created) {
            QCoro::Task<> disposing = created->dispose();
            co_await disposing;
            created.reset();
        }
        if (!self)
            co_return;
        m_initializing = false;
        Q_EMIT stateChanged();
        if (m_shown)
            Q_EMIT playbackError(*failure);
        co_return;
    }

    if (!self || !m_shown) {
        // The page was left during the start: the new engine must not play.
        if (self)
            m_initializing = false;
        QCoro::Task<> disposing = created->dispose();
        co_await disposing;
        co_return;
    }
    // The new engine is installed and watched only after every await has returned with the page
    // still shown.
    m_controller = std::move(created);
    watchForFailure(m_controller.get());
    // Route and engine changes on the same channel leave the previous channel unchanged.
    if (m_currentChannel >= 0 && m_currentChannel != channelIndex) {
        m_previousChannel = m_currentChannel;
        m_previousRoute = m_currentRoute;
    }
    m_currentChannel = channelIndex;
    m_currentRoute = route;
    if (m_session)
        m_session->marks().notePlayed(channelIndex);
    m_initializing = false;
    Q_EMIT stateChanged();
    LoggerService::i(QStringLiteral("[PlayerPage] Player initialized successfully"));
    setWindowTitle(channel.name);
}

// The engine retries on its own; once it gives up the stream has stopped for
// good, and the user is told as for a failed start instead of watching a
// black picture.
void PlayerPageController::watchForFailure(PlayerController* controller) {
    // Only the installed controller's failure is reported, and only while the page is shown.
    connect(controller, &PlayerController::playbackFailed, this, [this, controller](const QString& message) {
        if (m_shown && controller == m_controller.get())
            Q_EMIT playbackError(message);
    });
}

void PlayerPageController::setWindowTitle(const QString& channelName) {
    if (!m_windowManager || !m_windowManager->window()) {
        LoggerService::d(QStringLiteral("[PlayerPage] Error updating window title: no window"));
        return;
    }
    // For a channel named News the title becomes "[News] - " followed by the default title.
    const QString title =
        QStringLiteral("[") + channelName + QStringLiteral("] - ") + WindowManager::kDefaultTitle;
    m_windowManager->setTitle(title);
    LoggerService::d(QStringLiteral("[PlayerPage] Window title updated: ") + title);
}

void PlayerPageController::resetWindowTitle() {
    if (!m_windowManager || !m_windowManager->window()) {
        LoggerService::d(QStringLiteral("[PlayerPage] Error resetting window title: no window"));
        return;
    }
    m_windowManager->setTitle(WindowManager::kDefaultTitle);
    LoggerService::d(QStringLiteral("[PlayerPage] Window title reset to default"));
}

void PlayerPageController::leave() {
    // m_leaving is never cleared, so a second leave does nothing.
    if (m_leaving)
        return;
    m_leaving = true;
    runLeave();
}

QCoro::Task<> PlayerPageController::runLeave() {
    QPointer<PlayerPageController> self(this);
    // Clearing m_shown first makes any start or guide load still waiting on an await give up once
    // it resumes.
    m_shown = false;
    // The guide is cancelled only when this page asked for it.
    if (m_guideTaken && guideHooks().cancel)
        guideHooks().cancel();

    if (m_windowManager && m_windowManager->window()) {
        if (m_windowManager->isFullScreen()) {
            LoggerService::i(QStringLiteral("[PlayerPage] Exiting fullscreen before leaving page"));
            m_windowManager->setFullScreen(false);
        }
        if (m_windowManager->isAlwaysOnTop()) {
            LoggerService::i(QStringLiteral("[PlayerPage] Canceling always on top before leaving page"));
            m_windowManager->setAlwaysOnTop(false);
        }
    } else {
        LoggerService::e(QStringLiteral("[PlayerPage] Error checking/exiting fullscreen: no window"));
    }

    if (m_controller) {
        LoggerService::i(QStringLiteral("[PlayerPage] Disposing player..."));
        // The controller is moved out and stateChanged is emitted before the await, so the view
        // drops the video at once.
        std::unique_ptr<PlayerController> controller = std::move(m_controller);
        Q_EMIT stateChanged();
        QCoro::Task<> disposing = controller->dispose();
        co_await disposing;
        controller.reset();
        // The page may be destroyed while the engine is disposed. In that case left is not
        // emitted.
        if (!self)
            co_return;
    }
    resetWindowTitle();
    // left is emitted only after the engine has been disposed and the title reset.
    Q_EMIT left();
}
