#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

// The window as the player sees it: title, full screen and always-on-top.
// Full screen changes made by the system are reported like our own.
// A pinned window is unpinned while full screen: entering full screen here
// remembers whether it was pinned, and leaving full screen by any way (here,
// Escape, the system) pins it again if so.
class WindowManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(bool fullScreen READ isFullScreen NOTIFY fullScreenChanged)
    Q_PROPERTY(bool alwaysOnTop READ isAlwaysOnTop NOTIFY alwaysOnTopChanged)

public:
    using QObject::QObject;

    static inline const QString kDefaultTitle = QStringLiteral("Quorvel Player");

    QWindow* window() const { return m_window; }
    void setWindow(QWindow* window);

    bool isFullScreen() const;
    bool isAlwaysOnTop() const;

    Q_INVOKABLE void setFullScreen(bool on);
    Q_INVOKABLE void toggleFullScreen() { setFullScreen(!isFullScreen()); }
    Q_INVOKABLE void setAlwaysOnTop(bool on);
    Q_INVOKABLE void setTitle(const QString& title);

Q_SIGNALS:
    void windowChanged();
    void fullScreenChanged();
    void alwaysOnTopChanged();

private:
    void onWindowStateChanged();

    QPointer<QWindow> m_window;
    bool m_lastFullScreen = false;
    // Whether the window was pinned when full screen was last entered here.
    bool m_pinnedBeforeFullScreen = false;
    // Where leaving full screen returns to (for example maximised).
    Qt::WindowStates m_stateBeforeFullScreen = Qt::WindowNoState;
};
