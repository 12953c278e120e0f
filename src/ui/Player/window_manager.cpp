/*
 * Tracks one window's full-screen and always-on-top state and reports full-screen changes from any
 * source. setFullScreen saves the prior window states and whether the window was pinned.
 * onWindowStateChanged, reached directly or through the window's signal, records each real
 * transition and re-pins the window once full screen ends.
 */
#include "window_manager.h"

void WindowManager::setWindow(QWindow* window) {
    if (window == m_window)
        return;
    // The old window's connections are dropped so that its state changes stop arriving here.
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (m_window)
        connect(m_window, &QWindow::windowStateChanged, this, &WindowManager::onWindowStateChanged);
    // Resynced so the next comparison is made against the new window's state.
    m_lastFullScreen = isFullScreen();
    Q_EMIT windowChanged();
    Q_EMIT fullScreenChanged();
    Q_EMIT alwaysOnTopChanged();
}

bool WindowManager::isFullScreen() const {
    return m_window && m_window->windowStates().testFlag(Qt::WindowFullScreen);
}

bool WindowManager::isAlwaysOnTop() const {
    return m_window && m_window->flags().testFlag(Qt::WindowStaysOnTopHint);
}

void WindowManager::setFullScreen(bool on) {
    if (!m_window || on == isFullScreen())
        return;
    if (on) {
        m_pinnedBeforeFullScreen = isAlwaysOnTop();
        if (m_pinnedBeforeFullScreen)
            setAlwaysOnTop(false);
        m_stateBeforeFullScreen = m_window->windowStates() & ~Qt::WindowMinimized;
        m_window->setWindowStates(m_stateBeforeFullScreen | Qt::WindowFullScreen);
    } else {
        m_window->setWindowStates(m_stateBeforeFullScreen & ~Qt::WindowFullScreen);
    }
    // The window's signal also reaches this method; the m_lastFullScreen check makes whichever
    // call arrives second do nothing.
    onWindowStateChanged();
}

void WindowManager::setAlwaysOnTop(bool on) {
    if (!m_window || on == isAlwaysOnTop())
        return;
    m_window->setFlag(Qt::WindowStaysOnTopHint, on);
    Q_EMIT alwaysOnTopChanged();
}

void WindowManager::setTitle(const QString& title) {
    if (m_window)
        m_window->setTitle(title);
}

void WindowManager::onWindowStateChanged() {
    const bool now = isFullScreen();
    if (now == m_lastFullScreen)
        return;
    m_lastFullScreen = now;
    if (!now && m_pinnedBeforeFullScreen)
        setAlwaysOnTop(true);
    Q_EMIT fullScreenChanged();
}
