#pragma once

#include "playback/player_controller.h"
#include "player_session.h"
#include "window_manager.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

// The player page's work: which channel and route play, the engine that
// plays them, channel switching and leaving. One start runs at a time; the
// initialising flag is the only guard. Results that arrive after the page
// has been left are not applied. UI thread only.
class PlayerPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlayerSession* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(
        WindowManager* windowManager READ windowManager WRITE setWindowManager NOTIFY windowManagerChanged)
    Q_PROPERTY(PlayerController* controller READ controller NOTIFY stateChanged)
    Q_PROPERTY(bool initializing READ initializing NOTIFY stateChanged)
    Q_PROPERTY(int currentChannelIndex READ currentChannelIndex NOTIFY stateChanged)
    Q_PROPERTY(int currentRoute READ currentRoute NOTIFY stateChanged)
    // The current channel's name; empty without a channel.
    Q_PROPERTY(QString channelName READ channelName NOTIFY stateChanged)
    // The current channel's number of routes; 0 without a channel.
    Q_PROPERTY(int routeTotal READ routeTotal NOTIFY stateChanged)
    Q_PROPERTY(bool canSwitchEngine READ canSwitchEngine NOTIFY stateChanged)
    // The current route's stream type ("mpd", "hls"); empty without a channel.
    Q_PROPERTY(QString streamType READ streamType NOTIFY stateChanged)
    // The stored engine's name: "mediaKit" or "vlc".
    Q_PROPERTY(QString playerEngine READ playerEngine NOTIFY playerEngineChanged)

public:
    // Filled in by the guide when it is built in; without it the page loads no guide.
    struct GuideHooks {
        std::function<void(const M3USource&, const QList<M3UChannel>&, const std::optional<QString>&)> load;
        std::function<void()> cancel;
    };
    static void setGuideHooks(GuideHooks hooks);

    explicit PlayerPageController(QObject* parent = nullptr);
    ~PlayerPageController() override;

    PlayerSession* session() const { return m_session; }
    void setSession(PlayerSession* session);
    WindowManager* windowManager() const { return m_windowManager; }
    void setWindowManager(WindowManager* manager);

    PlayerController* controller() const { return m_controller.get(); }
    bool initializing() const { return m_initializing; }
    int currentChannelIndex() const { return m_currentChannel; }
    int currentRoute() const { return m_currentRoute; }
    QString channelName() const;
    int routeTotal() const;
    bool canSwitchEngine() const;
    QString streamType() const;
    QString playerEngine() const;

    // After the page's first frame: starts loading the guide of the source.
    Q_INVOKABLE void preloadGuide();
    // Plays the channel (index into the session's channels) at a 1-based route.
    Q_INVOKABLE void playChannel(int channelIndex, int route);
    // Page Down (+1) / Page Up (-1), wrapping. False when there is nothing to switch from.
    Q_INVOKABLE bool switchChannel(int step);
    // Backspace: back to the channel played before the current one (at the
    // route it played on), so pressing it again returns. Without one played
    // on this page, the last channel played from this source before. False
    // when there is none.
    Q_INVOKABLE bool switchToPrevious();
    Q_INVOKABLE void changeRoute(int route);
    // Stores the engine ("mediaKit" or "vlc") and restarts the current route with it.
    Q_INVOKABLE void changeEngine(const QString& engine);
    // Leaves full screen and always-on-top, disposes the player and resets
    // the title, then emits left().
    Q_INVOKABLE void leave();

Q_SIGNALS:
    void sessionChanged();
    void windowManagerChanged();
    void stateChanged();
    void playerEngineChanged();
    // The text after "Cannot play this channel: ".
    void playbackError(const QString& message);
    // A new player is about to be created while the page is shown: the
    // subtitle translation state of the previous stream goes.
    void playerStarting();
    void left();

private:
    QCoro::Task<> _initializePlayer(int channelIndex, int route);
    QCoro::Task<> runLeave();
    QCoro::Task<> startGuideLoad();
    // Null without a current channel.
    const ChannelWithRoutes* currentChannel() const;
    std::optional<M3UChannel> routeChannel() const;
    void setWindowTitle(const QString& channelName);
    void resetWindowTitle();
    void watchForFailure(PlayerController* controller);

    QPointer<PlayerSession> m_session;
    QPointer<WindowManager> m_windowManager;
    std::unique_ptr<PlayerController> m_controller;
    int m_currentChannel = -1;
    int m_currentRoute = 1;
    int m_previousChannel = -1;
    int m_previousRoute = 1;
    bool m_initializing = false;
    bool m_shown = true;
    bool m_leaving = false;
    bool m_guideTaken = false;
};
