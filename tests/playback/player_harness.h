#pragma once

#include "playback/player_controller.h"
#include "playlist/m3u_channel.h"
#include "playlist/m3u_source.h"
#include "support/test_environment.h"

#include <QQuickView>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// What the playback suites share: generated media, a throw-away app
// directory, and one controller made by PlayerFactory and shown in a window
// the way the video view shows it.
class PlayerHarness {
public:
    static constexpr int kStartMs = 30000; // generous: software OpenGL under a virtual X server

    // Makes the media once per suite; empty on success, else the error.
    QString makeMedia();
    QString media(const QString& name) const { return m_media.filePath(name); }
    QString mediaRoot() const { return m_media.path(); }

    void init();
    // Disposes and drops the controller and its view.
    void release();
    void cleanup();

    // Creates the controller through the factory, initialises it, lets
    // `prepare` adjust the engine, and shows its video. Check
    // QTest::currentTestFailed() afterwards.
    void start(const M3UChannel& channel, const M3USource& from,
               const std::function<void(PlayerController*)>& prepare = {});

    PlayerController* controller() const { return m_controller.get(); }
    QQuickView* view() const { return m_view.get(); }
    std::unique_ptr<PlayerController>& ownedController() { return m_controller; }
    QByteArray log() const;

    static M3UChannel route(const QString& url, const QString& streamType = QStringLiteral("hls"));
    static M3USource source(std::optional<HeaderMap> customHeaders = std::nullopt);
    static std::unique_ptr<QQuickView> showVideo(PlayerController* controller);
    static int distinctColours(const QImage& image);

private:
    QTemporaryDir m_media;
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<PlayerController> m_controller;
    std::unique_ptr<QQuickView> m_view;
};
