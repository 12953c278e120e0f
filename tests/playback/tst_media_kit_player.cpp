#include "mpv/media_kit_player_controller.h"
#include "mpv/mpv_core.h"
#include "mpv/mpv_library.h"
#include "playback/player_factory.h"
#include "playback_engines.h"
#include "playlist/blocking_wait.h"
#include "shell/logger_service.h"
#include "shell/settings_service.h"
#include "support/media_fixtures.h"
#include "support/media_http_server.h"
#include "support/test_environment.h"

#include <QCoroTask>
#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <clocale>

Q_IMPORT_QML_PLUGIN(Quorvel_PlaybackPlugin)

namespace {

constexpr int kStartMs = 30000;      // generous: software OpenGL under a virtual X server
constexpr int kReconnectsMs = 40000; // three failed attempts take about 10 s

M3UChannel route(const QString& url, const QString& streamType = QStringLiteral("hls")) {
    M3UChannel c;
    c.id = c.name = QStringLiteral("Test");
    c.url = url;
    c.streamType = streamType;
    return c;
}

M3USource source(std::optional<HeaderMap> customHeaders = std::nullopt) {
    M3USource::Options options;
    options.customHeaders = std::move(customHeaders);
    return M3USource(QStringLiteral("Test"), M3USourceType::textContent, QStringLiteral("#EXTM3U"), options);
}

// The controller's own video component, shown in a window as the video view shows it.
std::unique_ptr<QQuickView> showVideo(PlayerController* controller) {
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    view->setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue<QObject*>(controller)}});
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(480, 270);
    view->setSource(controller->buildPlayer());
    view->show();
    return view;
}

int distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

double engineVolume(PlayerController* controller) {
    const auto core = static_cast<MediaKitPlayerController*>(controller)->core();
    double volume = -1;
    MpvLibrary::api().mpv_get_property(core->handle(), "volume", MPV_FORMAT_DOUBLE, &volume);
    return volume;
}

QStringList labels(const QList<Track>& tracks) {
    QStringList out;
    for (const Track& t : tracks)
        out.append(t.label.value_or(QStringLiteral("<none>")));
    return out;
}

} // namespace

class TestMediaKitPlayer : public QObject {
    Q_OBJECT

    QTemporaryDir m_media;
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<PlayerController> m_controller;
    std::unique_ptr<QQuickView> m_view;

    QByteArray log() const {
        return m_env->logText();
    }

    QString media(const QString& name) const { return m_media.filePath(name); }

    // Creates the controller through the factory, initialises it and shows its video.
    void start(const M3UChannel& channel, const M3USource& from = source()) {
        m_controller = PlayerFactory::createPlayer(channel, from);
        QVERIFY(qobject_cast<MediaKitPlayerController*>(m_controller.get()));
        blockingWait(m_controller->initialize());
        QVERIFY(m_controller->isInitialized());
        // The test machine has no sound device; a null output keeps the audio tracks in play.
        const auto core = static_cast<MediaKitPlayerController*>(m_controller.get())->core();
        QCOMPARE(MpvLibrary::api().mpv_set_property_string(core->handle(), "ao", "null"), 0);
        m_view = showVideo(m_controller.get());
        QVERIFY(m_view->rootObject());
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_media.isValid());
        for (const QString& error : {MediaFixtures::makeHls(media(QStringLiteral("hls")), 6),
                                     MediaFixtures::makeHls(media(QStringLiteral("long")), 40),
                                     MediaFixtures::makeMp4(media(QStringLiteral("clip.mp4")), 6),
                                     MediaFixtures::makeMultiTrack(media(QStringLiteral("tracks.mkv")), 30)})
            QVERIFY2(error.isEmpty(), qPrintable(error));
        MpvLibrary::initialize();
        PlaybackEngines::registerAll();
    }

    void init() {
        m_env = std::make_unique<TestEnvironment>();
        LoggerService::initialize();
        SettingsService::initialize();
    }

    void cleanup() {
        if (m_controller)
            blockingWait(m_controller->dispose());
        m_view.reset();
        m_controller.reset();
        // Nothing may outlive a test: every core ends once its controller and video let go.
        QTRY_COMPARE_WITH_TIMEOUT(MpvCore::liveCount(), 0, 10000);
        m_env.reset();
    }

    void playsWithTheMergedRequestHeaders_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("duration");
        QTest::newRow("HLS") << "hls/index.m3u8" << 6.0;
        QTest::newRow("MP4") << "clip.mp4" << 6.0;
    }

    void playsWithTheMergedRequestHeaders() {
        QFETCH(QString, path);
        QFETCH(double, duration);
        MediaHttpServer server(m_media.path());
        QVERIFY(server.start());
        SettingsService::setString(QStringLiteral("global_user_agent"), QStringLiteral("GlobalUA/1.0"));
        HeaderMap custom;
        custom.insert(QStringLiteral("X-Custom"), QStringLiteral("a, b"));
        const QString url = server.url(path).toString() + QStringLiteral("|referer=http://ref.example/page");

        start(route(url), source(custom));

        if (QTest::currentTestFailed())

            return;
        int firstFrames = 0;
        m_controller->setOnFirstFrame([&] { ++firstFrames; });

        QTRY_VERIFY_WITH_TIMEOUT(m_controller->firstFrameReported(), kStartMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->timelineInfo().currentTime > 1.5, kStartMs);
        QCOMPARE(firstFrames, 1);
        const TimelineInfo timeline = m_controller->timelineInfo();
        QVERIFY2(qAbs(timeline.duration - duration) < 0.5, qPrintable(QString::number(timeline.duration)));
        QVERIFY(!timeline.isLive && !timeline.isDvr);
        QVERIFY(m_controller->isPlaying());
        QCOMPARE(m_controller->availableTracks().video.size(), 1);
        QCOMPARE(m_controller->availableTracks().audio.size(), 1);
        QCOMPARE(m_controller->currentTracks().videoId, 0);
        QVERIFY(!m_controller->errorMessage());

        // QML reads the same values through the properties.
        QQmlExpression qml(
            qmlContext(m_view->rootObject()), m_view->rootObject(),
            QStringLiteral("[controller.timelineInfo.currentTime > 1.5, "
                           "controller.availableTracks.video[0].height, "
                           "controller.currentTracks.videoId, controller.currentTracks.textId, "
                           "controller.errorMessage, controller.isPlaying]"));
        QCOMPARE(qml.evaluate().toList(), QVariantList({true, 240, 0, QVariant(), QVariant(), true}));

        // The picture is on screen, not just decoded.
        QVERIFY(distinctColours(m_view->grabWindow()) > 20);

        QVERIFY(!server.requests().isEmpty());
        for (const auto& request : server.requests()) {
            int userAgents = 0;
            for (const auto& [name, value] : request.headers)
                userAgents += name.compare("User-Agent", Qt::CaseInsensitive) == 0;
            QCOMPARE(userAgents, 1);
            QCOMPARE(request.header("User-Agent"), QByteArray("GlobalUA/1.0"));
            QCOMPARE(request.header("Referer"), QByteArray("http://ref.example/page"));
            QCOMPARE(request.header("X-Custom"), QByteArray("a, b"));
        }
    }

    void tracksAndControlsActOnTheEngine() {
        start(route(media(QStringLiteral("tracks.mkv")), QStringLiteral("mkv")));
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(m_controller->availableTracks().audio.size(), 2, kStartMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->firstFrameReported(), kStartMs);

        const AvailableTracks tracks = m_controller->availableTracks();
        QCOMPARE(labels(tracks.audio), QStringList({"English", "fre"}));
        QCOMPARE(tracks.audio[0].language, QStringLiteral("eng"));
        QCOMPARE(labels(tracks.video), QStringList({"240p"}));
        QCOMPARE(tracks.video[0].width, 320);
        QCOMPARE(labels(tracks.text), QStringList({"ger"}));
        QCOMPARE(m_controller->currentTracks().audioId, 0);
        QVERIFY(tracks.audio[0].active && !tracks.audio[1].active);

        m_controller->selectTrack(QStringLiteral("audio"), 1);
        QTRY_COMPARE(m_controller->currentTracks().audioId, 1);
        QVERIFY(m_controller->availableTracks().audio[1].active &&
                !m_controller->availableTracks().audio[0].active);

        m_controller->selectTrack(QStringLiteral("text"), 0);
        QTRY_COMPARE(m_controller->currentTracks().textId, 0);
        m_controller->selectTrack(QStringLiteral("text"), -1);
        QTRY_VERIFY(!m_controller->currentTracks().textId);

        // Automatic quality and unknown ids change nothing.
        const CurrentTracks before = m_controller->currentTracks();
        m_controller->selectTrack(QStringLiteral("video"), -2);
        m_controller->selectTrack(QStringLiteral("audio"), 7);
        m_controller->selectTrack(QStringLiteral("chapter"), 0);
        QTest::qWait(500);
        QCOMPARE(m_controller->currentTracks(), before);

        m_controller->setVolume(0.5);
        QTRY_COMPARE(engineVolume(m_controller.get()), 50.0);
        m_controller->toggleMute();
        QTRY_COMPARE(engineVolume(m_controller.get()), 0.0);
        m_controller->setVolume(1.7); // clamped, and silent while muted
        QCOMPARE(m_controller->volume(), 1.0);
        QTest::qWait(300);
        QCOMPARE(engineVolume(m_controller.get()), 0.0);
        m_controller->toggleMute();
        QTRY_COMPARE(engineVolume(m_controller.get()), 100.0);
        QVERIFY(!m_controller->isMuted());

        m_controller->seekTo(20.0);
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->timelineInfo().currentTime >= 20.0, kStartMs);
        m_controller->skipBackward();
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->timelineInfo().currentTime < 15.0, kStartMs);
    }

    void failedStreamsReconnectThreeTimes_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("cutMidStream");
        QTest::addColumn<bool>("serverComesBack");
        QTest::addColumn<QString>("firstError");
        QTest::addColumn<QString>("finalError");
        QTest::newRow("404") << "missing.m3u8" << false << false << "404"
                             << "Playback failed after 3 attempts";
        QTest::newRow("server stopped mid-stream") << "live.m3u8" << true << false << ""
                                                   << "Playback failed after 3 attempts";
        QTest::newRow("server back during the wait") << "live.m3u8" << true << true << ""
                                                     << "";
    }

    void failedStreamsReconnectThreeTimes() {
        QFETCH(QString, path);
        QFETCH(bool, cutMidStream);
        QFETCH(bool, serverComesBack);
        QFETCH(QString, firstError);
        QFETCH(QString, finalError);
        MediaHttpServer server(m_media.path());
        server.addLivePlaylist(QStringLiteral("live.m3u8"), QStringLiteral("long/index.m3u8"), 3);
        QVERIFY(server.start());

        start(route(server.url(path).toString()));

        if (QTest::currentTestFailed())

            return;
        QStringList errors;
        connect(m_controller.get(), &PlayerController::errorMessageChanged, this,
                [&] { errors.append(m_controller->errorMessage().value_or(QStringLiteral("<none>"))); });

        if (cutMidStream) {
            QTRY_VERIFY_WITH_TIMEOUT(m_controller->timelineInfo().currentTime > 1.0, kStartMs);
            server.stop();
        }
        if (serverComesBack) {
            QTRY_VERIFY_WITH_TIMEOUT(m_controller->isReconnecting(), kStartMs);
            QVERIFY(server.start());
            QTRY_VERIFY_WITH_TIMEOUT(!m_controller->isReconnecting(), kStartMs);
            QCOMPARE(m_controller->errorMessage(), std::nullopt);
            QCOMPARE(errors.size(), 2);
            QCOMPARE(errors.last(), QStringLiteral("<none>"));
            QVERIFY(log().contains("[MediaKit] Reconnection successful"));
            const double resumed = m_controller->timelineInfo().currentTime;
            QTRY_VERIFY_WITH_TIMEOUT(m_controller->timelineInfo().currentTime > resumed + 1.0, kStartMs);
            return;
        }

        QTRY_COMPARE_WITH_TIMEOUT(m_controller->errorMessage().value_or(QString()), finalError,
                                  kReconnectsMs);
        QVERIFY2(errors.first().contains(firstError), qPrintable(errors.join(u'\n')));
        QVERIFY(!m_controller->isReconnecting());
        const QByteArray text = log();
        for (int attempt = 1; attempt <= 3; ++attempt)
            QVERIFY(text.contains(
                QStringLiteral("[MediaKit] Reconnecting... (Attempt %1/3)").arg(attempt).toUtf8()));

        // No fourth attempt.
        const qsizetype requests = server.requests().size();
        QTest::qWait(3000);
        QCOMPARE(server.requests().size(), requests);
        QVERIFY(!log().contains("(Attempt 4/3)"));
    }

    void disposeDuringInitializeLeavesNothingPlaying() {
        MediaHttpServer server(m_media.path());
        QVERIFY(server.start());
        m_controller = PlayerFactory::createPlayer(
            route(server.url(QStringLiteral("hls/index.m3u8")).toString()), source());
        QCoro::Task<> initializing = m_controller->initialize();
        blockingWait(m_controller->dispose());
        blockingWait(std::move(initializing));

        QVERIFY(!m_controller->isInitialized());
        QTRY_COMPARE_WITH_TIMEOUT(MpvCore::liveCount(), 0, 10000);
        QTest::qWait(1000);
        QVERIFY(server.requests().isEmpty());
    }

    void disposeWhilePlayingStopsAndIsIdempotent() {
        MediaHttpServer server(m_media.path());
        server.addLivePlaylist(QStringLiteral("live.m3u8"), QStringLiteral("long/index.m3u8"), 3);
        QVERIFY(server.start());
        start(route(server.url(QStringLiteral("live.m3u8")).toString()));
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->timelineInfo().currentTime > 1.0, kStartMs);

        QSignalSpy timeline(m_controller.get(), &PlayerController::timelineInfoChanged);
        blockingWait(m_controller->dispose());
        blockingWait(m_controller->dispose());
        QVERIFY(m_controller->isDisposed());
        QVERIFY(!static_cast<MediaKitPlayerController*>(m_controller.get())->core());

        // The video item lets go, its render context is freed, then the core ends.
        QTRY_COMPARE_WITH_TIMEOUT(MpvCore::liveCount(), 0, 10000);
        const qsizetype requests = server.requests().size();
        const qsizetype changes = timeline.size();
        QTest::qWait(1500);
        QCOMPARE(server.requests().size(), requests);
        QCOMPARE(timeline.size(), changes);
        QCOMPARE(log().count("[MediaKit] Disposed"), 1);
    }
};

int main(int argc, char* argv[]) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    TestMediaKitPlayer test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_media_kit_player.moc"
