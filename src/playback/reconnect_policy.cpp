/*
 * Runs the retry series with two counters: m_retryCount counts attempts since the last success,
 * and m_pending is a token each scheduled wait captures, so only the newest wait fires and stop
 * voids them all. Control goes start, wait, reopen hook, then reconnected or reconnectFailed,
 * whose retry wait leads back to start.
 */
#include "reconnect_policy.h"

#include <QTimer>

ReconnectPolicy::ReconnectPolicy(QObject* context, Hooks hooks, Schedule schedule)
    : m_context(context)
    , m_hooks(std::move(hooks))
    , m_schedule(std::move(schedule)) {
    if (!m_schedule)
        m_schedule = [this](std::chrono::milliseconds delay, std::function<void()> then) {
            if (m_context)
                QTimer::singleShot(delay, m_context, std::move(then));
        };
}

ReconnectPolicy::Decision ReconnectPolicy::onPlaybackError() const {
    if (m_stopped || m_reconnecting)
        return Decision::ignore;
    // The count grows in start, so after three starts with no success it is 3 and the answer is
    // giveUp.
    return m_retryCount >= kMaxRetries ? Decision::giveUp : Decision::reconnect;
}

void ReconnectPolicy::start() {
    if (m_stopped || m_reconnecting)
        return;
    ++m_retryCount;
    setReconnecting(true);
    // Captured by value, so the hook gets this start's number, counting from 1.
    const int attempt = m_retryCount;
    later(kReconnectDelay, [this, attempt] {
        if (m_hooks.reopen)
            m_hooks.reopen(attempt);
    });
}

void ReconnectPolicy::reconnected() {
    m_retryCount = 0;
    setReconnecting(false);
}

bool ReconnectPolicy::reconnectFailed() {
    setReconnecting(false);
    if (m_retryCount >= kMaxRetries)
        return true;
    later(kRetryDelay, [this] { start(); });
    return false;
}

void ReconnectPolicy::stop() {
    m_stopped = true;
    // Bumping the token voids any wait already scheduled, besides the m_stopped check.
    ++m_pending;
}

QString ReconnectPolicy::failedMessage(const std::optional<QString>& cause) {
    QString text = QStringLiteral("Playback failed after %1 attempts").arg(kMaxRetries);
    if (cause)
        text += QStringLiteral(": ") + *cause;
    return text;
}

void ReconnectPolicy::later(std::chrono::milliseconds delay, std::function<void()> then) {
    // One wait at a time: a new one replaces what was pending.
    const quint64 token = ++m_pending;
    m_schedule(delay, [this, token, then = std::move(then)] {
        if (!m_stopped && token == m_pending)
            then();
    });
}

void ReconnectPolicy::setReconnecting(bool reconnecting) {
    if (m_reconnecting == reconnecting)
        return;
    m_reconnecting = reconnecting;
    if (m_hooks.reconnectingChanged)
        m_hooks.reconnectingChanged(reconnecting);
}
