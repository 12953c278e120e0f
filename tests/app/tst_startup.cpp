/*
 * Checks application start-up end to end: the engine libraries, the order in which services come
 * up, the window, the theme and locale, guide fetching and a damaged database. QTest runs the
 * slots in declaration order, and the first two rely on it, because libVLC and libmpv stay loaded
 * once any test loads them. Each test builds its own TestEnvironment, whose log and app directory
 * the assertions read. main picks the OpenGL graphics API before the application and its windows
 * exist.
 */
#include "app_startup.h"
#include "guide/epg_service.h"
#include "playback/player_factory.h"
#include "playlist/blocking_wait.h"
#include "playlist/database_service.h"
#include "playlist/m3u_source_service.h"
#include "quorvel_player_app.h"
#include "shell/app_error.h"
#include "shell/locale_provider.h"
#include "shell/path_service.h"
#include "shell/settings_service.h"
#include "shell/theme_provider.h"
#include "support/loopback_http_server.h"
#include "support/test_environment.h"
#include "vlc/vlc_library.h"
#include "window_placement.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before anything loads libVLC: without it the factory's VLC route
    // fails with its message instead of making an engine.
    void withoutLibVlcTheVlcEngineIsUnavailable() {
        TestEnvironment env;
        SettingsService::initialize();
        // Settings are initialised and set to VLC so that createPlayer takes the VLC route; the
        // next line confirms libVLC really is still unloaded.
        SettingsService::setPlayerEngine(PlayerEngine::vlc);
        QVERIFY(!VlcLibrary::isInitialized());
        AppStartup::wireHooks();

        M3UChannel channel;
        channel.id = channel.name = QStringLiteral("Test");
        channel.url = QStringLiteral("http://127.0.0.1:9/a.m3u8");
        channel.streamType = QStringLiteral("hls");
        const M3USource source(QStringLiteral("Test"), M3USourceType::textContent, QStringLiteral("#EXTM3U"),
                               {});
        std::unique_ptr<PlayerController> controller = PlayerFactory::createPlayer(channel, source);
        QString error;
        try {
            // The failure surfaces from initialize's result through blockingWait as an AppError.
            // If nothing is thrown, error stays empty and the comparison fails.
            blockingWait(controller->initialize());
        } catch (const AppError& e) {
            error = e.message();
        }
        QCOMPARE(error, QString(PlayerFactory::kVlcUnavailable));
        // The controller is disposed even after its failed start, and the settings are reset so
        // that later tests initialise them afresh.
        blockingWait(controller->dispose());
        SettingsService::resetForTesting();
    }

    // Runs early: the engine libraries stay loaded for the rest of the process.
    void missingMpvStopsStartup() {
        TestEnvironment env;
        QString printed;
        // A libmpv path that cannot exist, and a callback that gathers everything start-up prints.
        AppStartup startup({QStringLiteral("/nonexistent/libmpv.so.2"), {}, [&](const QString& t) {
                                printed += t;
                            }});

        QVERIFY(!startup.start());

        QVERIFY2(printed.startsWith(u'+'), qPrintable(printed));
        QVERIFY(printed.contains(QStringLiteral("the mpv engine is missing")));
        QVERIFY(printed.contains(QStringLiteral("/nonexistent/libmpv.so.2")));
        // Start-up stops at the missing library, before settings are ever initialised.
        QVERIFY(!SettingsService::isInitialized());
        // VLC comes up before mpv; settings would come after it and never do.
        const QByteArray log = env.logText();
        // indexOf gives −1 for a missing line, so the check below needs every line present and in
        // this order.
        const qsizetype logger = log.indexOf("LoggerService initialized");
        const qsizetype vlc = log.indexOf("[VLC] libVLC loaded");
        const qsizetype mpv = log.indexOf("[MediaKit] Failed to initialize libmpv  ERROR: ");
        QVERIFY2(logger >= 0 && vlc > logger && mpv > vlc, log.constData());
        QVERIFY(!log.contains("SettingsService initialized"));
    }

    void startsInOrderWithTheStoredTheme() {
        TestEnvironment env;
        SettingsService::initialize();
        SettingsService::setThemeMode(ThemeMode::dark);
        // The dark theme is stored and the in-memory settings cleared, so start-up has to read the
        // theme back from storage.
        SettingsService::resetForTesting();

        AppStartup startup;
        QVERIFY(startup.start());
        QQuickWindow* window = startup.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QCOMPARE(window->title(), QStringLiteral("Quorvel Player"));
        QCOMPARE(window->size(), QSize(1280, 720));
        const QRect area = window->screen()->availableGeometry();
        // The centring is only checked on a screen with room for a 1280 × 720 window.
        if (area.width() >= 1280 && area.height() >= 720)
            QCOMPARE(window->geometry().center(), area.center());

        const QByteArray log = env.logText();
        const qsizetype logger = log.indexOf("LoggerService initialized");
        const qsizetype mpv = log.indexOf("[MediaKit] libmpv loaded");
        const qsizetype settings = log.indexOf("SettingsService initialized");
        QVERIFY2(logger >= 0 && mpv > logger && settings > mpv, log.constData());
        // Start-up creates the database file under the environment's app directory.
        QVERIFY(QFile::exists(env.appDirectory() + QStringLiteral("/databases/quorvel_player.db")));

        // Polled, since the home page may appear only after the window is exposed.
        QTRY_VERIFY(window->findChild<QQuickItem*>(QStringLiteral("homePage")));
        QCOMPARE(window->color(), QColor(0x0A, 0x0A, 0x0A));

        // Switching to light both recolours the window and stores the new mode.
        startup.root()->themeProvider()->setLightMode();
        QCOMPARE(window->color(), QColor(Qt::white));
        QCOMPARE(SettingsService::getThemeMode(), ThemeMode::light);

        QQmlEngine* engine = qmlEngine(window);
        startup.root()->localeProvider()->setTraditionalChinese();
        QCOMPARE(engine->uiLanguage(), QStringLiteral("zh_TW"));
        // Choosing the system default leaves no stored locale.
        startup.root()->localeProvider()->setSystemDefault();
        QVERIFY(!SettingsService::getLocale());
    }

    // Start-up wires loading a source to fetching the guide its playlist names.
    void loadingASourceFetchesItsGuide() {
        TestEnvironment env;
        // The server answers every request with an empty guide document.
        LoopbackHttpServer server([](const auto&) {
            return LoopbackHttpServer::Response{200, {}, "<?xml version=\"1.0\"?><tv></tv>"};
        });
        const QString url = server.url(QStringLiteral("/source-guide.xml")).toString();
        AppStartup startup;
        QVERIFY(startup.start());
        // The playlist header's url-tvg names the server's guide, and the source carries its own
        // user agent.
        const M3USource source(QStringLiteral("s"), M3USourceType::textContent,
                               QStringLiteral("#EXTM3U url-tvg=\"%1\"\n#EXTINF:-1,A\nhttp://a/1\n").arg(url),
                               {.userAgent = QStringLiteral("SourceAgent")});
        blockingWait(M3USourceService::loadSource(source));
        QTRY_VERIFY(EPGService::isEPGCacheValid(url));
        // Exactly one fetch, sent with the source's user agent rather than a default one.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().value("User-Agent"), QByteArray("SourceAgent"));
    }

    void aDamagedDatabaseStopsStartup() {
        // Reset on both sides, so neither an earlier test's database nor this damaged one carries
        // over.
        DatabaseService::resetForTesting();
        TestEnvironment env;
        QFile damaged(PathService::getDatabasePath());
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' in place of a database file.
        damaged.write(QByteArray(4096, 'x'));
        damaged.close();

        AppStartup startup;
        // A database that cannot be opened throws out of start() and leaves no root object behind.
        QVERIFY_THROWS_EXCEPTION(AppError, startup.start());
        QVERIFY(!startup.root());
        DatabaseService::resetForTesting();
    }

    // Each window state, minimised included, is expected to be undone by the startup placement.
    void startupOptionsUndoFullScreenAndMaximised_data() {
        QTest::addColumn<int>("state");
        QTest::newRow("full screen") << int(Qt::WindowFullScreen);
        QTest::newRow("maximised") << int(Qt::WindowMaximized);
        QTest::newRow("minimised") << int(Qt::WindowMinimized);
    }

    void startupOptionsUndoFullScreenAndMaximised() {
        QFETCH(int, state);
        QQuickWindow window;
        window.resize(300, 200);
        window.setWindowStates(Qt::WindowStates(state));
        window.show();

        WindowPlacement::showAtStartup(&window);

        QCOMPARE(window.windowStates(), Qt::WindowStates(Qt::WindowNoState));
        QCOMPARE(window.size(), QSize(1280, 720));
        QVERIFY(window.isVisible());
    }
};

int main(int argc, char* argv[]) {
    // The graphics API must be chosen before the application creates any window.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
