#pragma once

#include <QString>
#include <functional>
#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;
class QuorvelPlayerApp;
class NetworkImageCache;

struct StartupOptions {
    QString mpvLibrary; // empty: the platform's default name
    QString vlcLibrary; // empty: the platform's default name
    // Where the framed start-up failure goes; standard error when unset.
    std::function<void(const QString&)> printError;
};

// Brings the program up in its fixed order: logging, the window, the VLC
// engine, the mpv engine, settings, database, then the application root.
class AppStartup {
public:
    explicit AppStartup(StartupOptions options = {});
    ~AppStartup();

    // Returns false when start-up stopped (the reason was printed). Failures
    // of settings or database throw.
    bool start();

    QQuickWindow* window() const { return m_window; }
    QuorvelPlayerApp* root() const { return m_root.get(); }

    static QString framed(const QString& text);

    // Every hook between subsystems, in one place: the engines the factory
    // can make, what loading a source starts, what the player page asks of
    // the guide.
    static void wireHooks();

private:
    StartupOptions m_options;
    std::unique_ptr<NetworkImageCache> m_imageCache; // outlives the engine
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<QuorvelPlayerApp> m_root;
    QQuickWindow* m_window = nullptr;
};
