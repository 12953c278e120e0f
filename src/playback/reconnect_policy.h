#pragma once

#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class QObject;

// The reconnect series an engine runs after playback fails: up to three
// attempts in a row, each after a wait, with a retry timer after an attempt
// that failed; a success starts the count again. The engine does the
// reopening and reports how it went; this class keeps the count, the flag and
// the timing. UI thread only.
class ReconnectPolicy {
public:
    static constexpr int kMaxRetries = 3;
    // Every attempt waits this long before it reopens the stream.
    static constexpr std::chrono::milliseconds kReconnectDelay{2000};
    // After a failed attempt, the next one starts (and then waits) after this.
    static constexpr std::chrono::milliseconds kRetryDelay{2000};
    // After reopening, the engine waits this long before seeking back.
    static constexpr std::chrono::milliseconds kResumeDelay{500};

    // Runs `then` once `delay` has passed. Tests pass a virtual clock.
    using Schedule = std::function<void(std::chrono::milliseconds delay, std::function<void()> then)>;

    struct Hooks {
        // The wait is over: reopen the stream, then call reconnected() or
        // reconnectFailed(). `attempt` counts from 1.
        std::function<void(int attempt)> reopen;
        std::function<void(bool reconnecting)> reconnectingChanged;
    };

    enum class Decision {
        ignore,    // an attempt runs, or the engine has stopped
        reconnect, // call start()
        giveUp,    // the series is used up; playback stays stopped
    };

    // Without `schedule`, single-shot timers that end with `context`.
    ReconnectPolicy(QObject* context, Hooks hooks, Schedule schedule = {});
    ReconnectPolicy(const ReconnectPolicy&) = delete;
    ReconnectPolicy& operator=(const ReconnectPolicy&) = delete;

    // What a playback error leads to; changes nothing.
    Decision onPlaybackError() const;
    // Starts an attempt unless one runs or the engine has stopped.
    void start();
    void reconnected();
    // True when this was the last attempt of the series; otherwise the next
    // attempt starts after kRetryDelay.
    bool reconnectFailed();
    // The engine is going away: pending waits and timers do nothing.
    void stop();

    int retryCount() const { return m_retryCount; }
    bool isReconnecting() const { return m_reconnecting; }
    bool isStopped() const { return m_stopped; }

    // "Playback failed after 3 attempts", with ": <cause>" when given.
    static QString failedMessage(const std::optional<QString>& cause = std::nullopt);

private:
    void later(std::chrono::milliseconds delay, std::function<void()> then);
    void setReconnecting(bool reconnecting);

    QPointer<QObject> m_context;
    Hooks m_hooks;
    Schedule m_schedule;
    int m_retryCount = 0;
    bool m_reconnecting = false;
    bool m_stopped = false;
    quint64 m_pending = 0; // bumped to cancel what is scheduled
};
