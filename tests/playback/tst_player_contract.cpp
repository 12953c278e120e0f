#include "mpv/media_kit_player_controller.h"
#include "mpv/mpv_core.h"
#include "mpv/mpv_library.h"
#include "playback/player_factory.h"
#include "playback_engines.h"
#include "player_harness.h"
#include "playlist/blocking_wait.h"
#include "shell/settings_service.h"
#include "support/media_http_server.h"
#include "vlc/vlc_core.h"
#include "vlc/vlc_library.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <clocale>

Q_IMPORT_QML_PLUGIN(Quorvel_PlaybackPlugin)

namespace {

// One engine as the contract suite drives it.
struct ContractEngine {
    QString playerEngine;                           // stored as player_engine before the factory is asked
    QString streamType;                             // of the routes it is given
    QString logTag;                                 // of its log lines
    bool reconnects = true;                         // runs the reconnect series after a failure
    std::function<void()> load;                     // loads the engine's library once per suite
    std::function<void(PlayerController*)> prepare; // after initialize, before the video shows
    std::function<int()> liveEngines;               // engine instances still alive in the process
    std::optional<int> videoHeight;                 // what its video track tells of the test media
    bool sendsEveryHeader = true;                   // else only the user agent and the referrer
};

ContractEngine mpvEngine() {
    return {QStringLiteral("mediaKit"),
            QStringLiteral("hls"),
            QStringLiteral("[MediaKit]"),
            true,
            [] { MpvLibrary::initialize(); },
            [](PlayerController* controller) {
                // The test machine has no sound device; a null output keeps the audio tracks in play.
                const auto core = static_cast<MediaKitPlayerController*>(controller)->core();
                QCOMPARE(MpvLibrary::api().mpv_set_property_string(core->handle(), "ao", "null"), 0);
            },
            [] { return MpvCore::liveCount(); },
            240,
            true};
}

ContractEngine vlcEngine() {
    return {QStringLiteral("vlc"),
            QStringLiteral("hls"),
            QStringLiteral("[VLC]"),
            true,
            [] {
                VlcLibrary::initialize();
                // The test machine has no sound device.
                VlcCore::setExtraArguments({QByteArrayLiteral("--aout=dummy")});
            },
            {},
            [] { return VlcCore::liveCount(); },
            std::nullopt,
            false};
}

// Every engine runs every case: a new engine adds its line here.
const QList<std::pair<const char*, ContractEngine (*)()>> kEngines = {
    {"mpv", mpvEngine},
    {"vlc", vlcEngine},
};

} // namespace

class TestPlayerContract : public QObject {
    Q_OBJECT

    PlayerHarness m_harness;
    ContractEngine m_engine;

    static void engineRows() {
        QTest::addColumn<int>("engine");
        for (int i = 0; i < kEngines.size(); ++i)
            QTest::newRow(kEngines[i].first) << i;
    }

    void useEngine() {
        QFETCH(int, engine);
        m_engine = kEngines[engine].second();
        SettingsService::setString(QStringLiteral("player_engine"), m_engine.playerEngine);
    }

    M3UChannel route(const MediaHttpServer& server, const QString& path) const {
        return PlayerHarness::route(server.url(path).toString(), m_engine.streamType);
    }

    void start(const M3UChannel& channel, const M3USource& from = PlayerHarness::source()) {
        m_harness.start(channel, from, m_engine.prepare);
    }

    PlayerController* controller() const { return m_harness.controller(); }

private Q_SLOTS:
    void initTestCase() {
        const QString error = m_harness.makeMedia();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const auto& [name, make] : kEngines)
            make().load();
        PlayerFactory::registerEngine(PlayerFactory::Engine::mediaKit, PlaybackEngines::mediaKit());
        PlayerFactory::registerEngine(PlayerFactory::Engine::vlc, PlaybackEngines::vlc());
    }

    void init() { m_harness.init(); }

    void cleanup() {
        m_harness.release();
        // Nothing may outlive a test: every engine instance ends once its controller and video let go.
        if (m_engine.liveEngines)
            QTRY_COMPARE_WITH_TIMEOUT(m_engine.liveEngines(), 0, 10000);
        m_harness.cleanup();
    }

    void firstFrameIsReportedOnceAndShown_data() { engineRows(); }
    void firstFrameIsReportedOnceAndShown() {
        useEngine();
        MediaHttpServer server(m_harness.mediaRoot());
        QVERIFY(server.start());
        start(route(server, QStringLiteral("hls/index.m3u8")));
        if (QTest::currentTestFailed())
            return;
        int firstFrames = 0;
        controller()->setOnFirstFrame([&] { ++firstFrames; });

        QTRY_VERIFY_WITH_TIMEOUT(controller()->firstFrameReported(), PlayerHarness::kStartMs);
        QTRY_VERIFY_WITH_TIMEOUT(controller()->timelineInfo().currentTime > 1.5, PlayerHarness::kStartMs);
        QCOMPARE(firstFrames, 1);
        QVERIFY(controller()->isPlaying());
        QVERIFY(!controller()->timelineInfo().isLive);
        QVERIFY(!controller()->errorMessage());

        // QML reads the same values through the properties.
        QQuickView* view = m_harness.view();
        QQmlExpression qml(qmlContext(view->rootObject()), view->rootObject(),
                           QStringLiteral("[controller.timelineInfo.currentTime > 1.5, "
                                          "controller.availableTracks.video[0].height, "
                                          "controller.errorMessage, controller.isPlaying]"));
        const QVariant height = m_engine.videoHeight ? QVariant(*m_engine.videoHeight) : QVariant();
        QCOMPARE(qml.evaluate().toList(), QVariantList({true, height, QVariant(), true}));

        // The picture is on screen, not just decoded.
        QVERIFY(PlayerHarness::distinctColours(view->grabWindow()) > 20);
    }

    void requestHeadersReachTheServer_data() { engineRows(); }
    void requestHeadersReachTheServer() {
        useEngine();
        MediaHttpServer server(m_harness.mediaRoot());
        QVERIFY(server.start());
        SettingsService::setString(QStringLiteral("global_user_agent"), QStringLiteral("GlobalUA/1.0"));
        HeaderMap custom;
        custom.insert(QStringLiteral("Referer"), QStringLiteral("http://ref.example/page"));
        custom.insert(QStringLiteral("Origin"), QStringLiteral("http://origin.example"));
        custom.insert(QStringLiteral("X-Token"), QStringLiteral("abc"));
        start(route(server, QStringLiteral("hls/index.m3u8")), PlayerHarness::source(custom));
        if (QTest::currentTestFailed())
            return;

        QTRY_VERIFY_WITH_TIMEOUT(controller()->timelineInfo().currentTime > 1.0, PlayerHarness::kStartMs);
        QVERIFY(!server.requests().isEmpty());
        const QByteArray origin =
            m_engine.sendsEveryHeader ? QByteArray("http://origin.example") : QByteArray();
        const QByteArray token = m_engine.sendsEveryHeader ? QByteArray("abc") : QByteArray();
        for (const auto& request : server.requests()) {
            QCOMPARE(request.header("User-Agent"), QByteArray("GlobalUA/1.0"));
            QCOMPARE(request.header("Referer"), QByteArray("http://ref.example/page"));
            QCOMPARE(request.header("Origin"), origin);
            QCOMPARE(request.header("X-Token"), token);
        }
    }

    void reconnectsWhenTheServerComesBack_data() { engineRows(); }
    void reconnectsWhenTheServerComesBack() {
        useEngine();
        if (!m_engine.reconnects)
            QSKIP("this engine does not reconnect");
        MediaHttpServer server(m_harness.mediaRoot());
        server.addLivePlaylist(QStringLiteral("live.m3u8"), QStringLiteral("long/index.m3u8"), 3);
        QVERIFY(server.start());
        start(route(server, QStringLiteral("live.m3u8")));
        if (QTest::currentTestFailed())
            return;
        QStringList errors;
        connect(controller(), &PlayerController::errorMessageChanged, this,
                [&] { errors.append(controller()->errorMessage().value_or(QStringLiteral("<none>"))); });

        QTRY_VERIFY_WITH_TIMEOUT(controller()->timelineInfo().currentTime > 1.0, PlayerHarness::kStartMs);
        server.stop();
        QTRY_VERIFY_WITH_TIMEOUT(controller()->isReconnecting(), PlayerHarness::kStartMs);
        QVERIFY(server.start());
        QTRY_VERIFY_WITH_TIMEOUT(!controller()->isReconnecting(), PlayerHarness::kStartMs);

        QCOMPARE(controller()->errorMessage(), std::nullopt);
        QCOMPARE(errors.size(), 2);
        QCOMPARE(errors.last(), QStringLiteral("<none>"));
        QVERIFY(m_harness.log().contains(m_engine.logTag.toUtf8() + " Reconnection successful"));
        const double resumed = controller()->timelineInfo().currentTime;
        QTRY_VERIFY_WITH_TIMEOUT(controller()->timelineInfo().currentTime > resumed + 1.0,
                                 PlayerHarness::kStartMs);
    }

    void disposeDuringStartLeavesNothingPlaying_data() { engineRows(); }
    void disposeDuringStartLeavesNothingPlaying() {
        useEngine();
        MediaHttpServer server(m_harness.mediaRoot());
        QVERIFY(server.start());
        auto& owned = m_harness.ownedController();
        owned = PlayerFactory::createPlayer(route(server, QStringLiteral("hls/index.m3u8")),
                                            PlayerHarness::source());
        QCoro::Task<> initializing = owned->initialize();
        blockingWait(owned->dispose());
        blockingWait(std::move(initializing));

        QVERIFY(!owned->isInitialized());
        QTRY_COMPARE_WITH_TIMEOUT(m_engine.liveEngines(), 0, 10000);
        QTest::qWait(1000);
        QVERIFY(server.requests().isEmpty());
    }

    void disposeLeavesNoEngineAndNoFetching_data() { engineRows(); }
    void disposeLeavesNoEngineAndNoFetching() {
        useEngine();
        MediaHttpServer server(m_harness.mediaRoot());
        server.addLivePlaylist(QStringLiteral("live.m3u8"), QStringLiteral("long/index.m3u8"), 3);
        QVERIFY(server.start());
        start(route(server, QStringLiteral("live.m3u8")));
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(controller()->timelineInfo().currentTime > 1.0, PlayerHarness::kStartMs);

        QPointer<PlayerController> watched(controller());
        QSignalSpy timeline(controller(), &PlayerController::timelineInfoChanged);
        blockingWait(controller()->dispose());
        blockingWait(controller()->dispose());
        QVERIFY(controller()->isDisposed());

        // The video lets go, its engine resources are freed, then the engine ends.
        QTRY_COMPARE_WITH_TIMEOUT(m_engine.liveEngines(), 0, 10000);
        const qsizetype requests = server.requests().size();
        const qsizetype changes = timeline.size();
        QTest::qWait(1500);
        QCOMPARE(server.requests().size(), requests);
        QCOMPARE(timeline.size(), changes);
        QCOMPARE(m_harness.log().count(m_engine.logTag.toUtf8() + " Disposed"), 1);

        // Dropping the view and the controller leaves no object of either behind.
        m_harness.release();
        QVERIFY(!watched);
        QCOMPARE(m_engine.liveEngines(), 0);
    }
};

int main(int argc, char* argv[]) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    TestPlayerContract test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_player_contract.moc"
