/*
 * Plays generated media through the mpv-backed controller and reads mpv's own state to check
 * engine-specific behaviour. That covers headers sent with each HTTP request, track lists and
 * labels, the 0 to 100 volume scale, and three reconnect attempts before giving up. Each test
 * starts one controller through PlayerHarness with audio routed to a null output. cleanup waits
 * until every mpv core has ended before the next test begins. HTTP cases use MediaHttpServer,
 * which serves the media root and records the requests it receives.
 */
#include "mpv/media_kit_player_controller.h"
#include "mpv/mpv_core.h"
#include "mpv/mpv_library.h"
#include "playback_engines.h"
#include "player_harness.h"
#include "shell/settings_service.h"
#include "support/media_http_server.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <clocale>

// Links the statically built playback QML module so the player component that buildPlayer names
// can be loaded.
Q_IMPORT_QML_PLUGIN(Quorvel_PlaybackPlugin)

namespace {

constexpr int kStartMs = PlayerHarness::kStartMs;
constexpr int kReconnectsMs = 40000; // three failed attempts take about 10 s

// The cast relies on start having verified the controller's type. volume starts at -1 so that a
// read which leaves it untouched does not look like silence.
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

void silence(PlayerController* controller) {
    // The test machine has no sound device; a null output keeps the audio tracks in play.
    const auto core = static_cast<MediaKitPlayerController*>(controller)->core();
    QCOMPARE(MpvLibrary::api().mpv_set_property_string(core->handle(), "ao", "null"), 0);
}

} // namespace

// What only the mpv engine does: URL header suffixes, its track numbering and
// labels, its volume scale, and the whole reconnect series against a server
// that stays away. What every engine must do is in tst_player_contract.
class TestMediaKitPlayer : public QObject {
    Q_OBJECT

    PlayerHarness m_harness;
    // Borrowed from the harness for the current test. cleanup clears it once the harness has
    // released the controller.
    PlayerController* m_controller = nullptr;

    QByteArray log() const { return m_harness.log(); }
    QString media(const QString& name) const { return m_harness.media(name); }

    // Passes silence as the prepare step, so every controller here gets the null audio output
    // before its video is shown.
    void start(const M3UChannel& channel, const M3USource& from = PlayerHarness::source()) {
        m_harness.start(channel, from, silence);
        m_controller = m_harness.controller();
        QVERIFY(qobject_cast<MediaKitPlayerController*>(m_controller));
    }

    static M3UChannel route(const QString& url, const QString& streamType = QStringLiteral("hls")) {
        return PlayerHarness::route(url, streamType);
    }

private Q_SLOTS:
    // Media is made once per suite. The library is loaded and the engine registered before any
    // test asks PlayerFactory for a player.
    void initTestCase() {
        const QString error = m_harness.makeMedia();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        MpvLibrary::initialize();
        PlayerFactory::registerEngine(PlayerFactory::Engine::mediaKit, PlaybackEngines::mediaKit());
    }

    void init() { m_harness.init(); }

    void cleanup() {
        // The harness environment is kept until the core count reaches zero, and only then
        // dropped.
        m_harness.release();
        m_controller = nullptr;
        // Nothing may outlive a test: every core ends once its controller and video let go.
        QTRY_COMPARE_WITH_TIMEOUT(MpvCore::liveCount(), 0, 10000);
        m_harness.cleanup();
    }

    void playsWithTheMergedRequestHeaders_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("duration");
        QTest::newRow("HLS") << "hls/index.m3u8" << 6.0;
        QTest::newRow("MP4") << "clip.mp4" << 6.0;
    }

    // The URL combines three header sources: the global user agent setting, the custom header from
    // the source, and a referer after the | suffix. Every recorded request must carry exactly one
    // User-Agent with the global value, the referer, and the custom value with its comma intact.
    void playsWithTheMergedRequestHeaders() {
        QFETCH(QString, path);
        QFETCH(double, duration);
        MediaHttpServer server(m_harness.mediaRoot());
        QVERIFY(server.start());
        SettingsService::setString(QStringLiteral("global_user_agent"), QStringLiteral("GlobalUA/1.0"));
        HeaderMap custom;
        custom.insert(QStringLiteral("X-Custom"), QStringLiteral("a, b"));
        const QString url = server.url(path).toString() + QStringLiteral("|referer=http://ref.example/page");

        start(route(url), PlayerHarness::source(custom));
        if (QTest::currentTestFailed())
            return;

        // Waiting past 1.5 s of playback ensures the media was actually fetched before the
        // timeline and the recorded requests are inspected.
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->timelineInfo().currentTime > 1.5, kStartMs);
        const TimelineInfo timeline = m_controller->timelineInfo();
        QVERIFY2(qAbs(timeline.duration - duration) < 0.5, qPrintable(QString::number(timeline.duration)));
        QVERIFY(!timeline.isLive && !timeline.isDvr);
        QVERIFY(m_controller->isPlaying());
        QCOMPARE(m_controller->availableTracks().video.size(), 1);
        QCOMPARE(m_controller->availableTracks().audio.size(), 1);
        QCOMPARE(m_controller->currentTracks().videoId, 0);
        QVERIFY(!m_controller->errorMessage());

        // QML reads the track ids through the properties.
        QQmlExpression qml(
            qmlContext(m_harness.view()->rootObject()), m_harness.view()->rootObject(),
            QStringLiteral("[controller.currentTracks.videoId, controller.currentTracks.textId]"));
        // No subtitle is chosen, so textId has no value and reaches QML as an empty QVariant.
        QCOMPARE(qml.evaluate().toList(), QVariantList({0, QVariant()}));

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

    // The first audio track is labelled English while its language is eng. The other audio track
    // and the subtitle show only a code, and the single video track, 320 wide, is labelled 240p.
    void tracksAndControlsActOnTheEngine() {
        start(route(media(QStringLiteral("tracks.mkv")), QStringLiteral("mkv")));
        if (QTest::currentTestFailed())
            return;
        // Both waits must pass before the track list is read as one snapshot.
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
        // An id of -1 clears the subtitle, leaving textId without a value.
        m_controller->selectTrack(QStringLiteral("text"), -1);
        QTRY_VERIFY(!m_controller->currentTracks().textId);

        // Automatic quality and unknown ids change nothing.
        const CurrentTracks before = m_controller->currentTracks();
        // -2 asks for automatic video quality, 7 names no audio track, and chapter is no track
        // kind. The half-second wait gives any change time to appear before comparing.
        m_controller->selectTrack(QStringLiteral("video"), -2);
        m_controller->selectTrack(QStringLiteral("audio"), 7);
        m_controller->selectTrack(QStringLiteral("chapter"), 0);
        QTest::qWait(500);
        QCOMPARE(m_controller->currentTracks(), before);

        // Volume runs 0 to 1 on the controller and 0 to 100 in mpv, so 0.5 reads as 50.
        m_controller->setVolume(0.5);
        QTRY_COMPARE(engineVolume(m_controller), 50.0);
        m_controller->toggleMute();
        QTRY_COMPARE(engineVolume(m_controller), 0.0);
        m_controller->setVolume(1.7); // clamped, and silent while muted
        QCOMPARE(m_controller->volume(), 1.0);
        // The 300 ms pause gives any write time to reach mpv before checking that it stayed at 0.
        QTest::qWait(300);
        QCOMPARE(engineVolume(m_controller), 0.0);
        m_controller->toggleMute();
        // Unmuting applies the clamped 1.0, which mpv reads as 100.
        QTRY_COMPARE(engineVolume(m_controller), 100.0);
        QVERIFY(!m_controller->isMuted());

        m_controller->seekTo(20.0);
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->timelineInfo().currentTime >= 20.0, kStartMs);
        // Starting from 20 s or later, the check only needs the skip to land more than 5 s back.
        m_controller->skipBackward();
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->timelineInfo().currentTime < 15.0, kStartMs);
    }

    void failedStreamsReconnectThreeTimes_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("cutMidStream");
        QTest::addColumn<QString>("firstError");
        QTest::addColumn<QString>("finalError");
        QTest::newRow("404") << "missing.m3u8" << false << "404"
                             << "Playback failed after 3 attempts";
        QTest::newRow("server stopped mid-stream") << "live.m3u8" << true << ""
                                                   << "Playback failed after 3 attempts";
    }

    // The 404 row asks for a file that does not exist. The other row plays live.m3u8, built from
    // the long HLS media, and stops the server after a second of playback. Both rows must end with
    // the same final error. An empty firstError matches any first message.
    void failedStreamsReconnectThreeTimes() {
        QFETCH(QString, path);
        QFETCH(bool, cutMidStream);
        QFETCH(QString, firstError);
        QFETCH(QString, finalError);
        MediaHttpServer server(m_harness.mediaRoot());
        server.addLivePlaylist(QStringLiteral("live.m3u8"), QStringLiteral("long/index.m3u8"), 3);
        QVERIFY(server.start());

        start(route(server.url(path).toString()));
        if (QTest::currentTestFailed())
            return;
        QStringList errors;
        // Records every error message in order, so the first one can be checked and all of them
        // shown on failure.
        connect(m_controller, &PlayerController::errorMessageChanged, this,
                [&] { errors.append(m_controller->errorMessage().value_or(QStringLiteral("<none>"))); });
        // When each attempt starts: after a failed attempt the retry timer and
        // the attempt's own wait both run.
        QElapsedTimer clock;
        clock.start();
        QList<qint64> attemptsStartedMs;
        // Only the change into reconnecting counts, so each attempt adds exactly one time.
        connect(m_controller, &PlayerController::isReconnectingChanged, this, [&] {
            if (m_controller->isReconnecting())
                attemptsStartedMs.append(clock.elapsed());
        });

        if (cutMidStream) {
            QTRY_VERIFY_WITH_TIMEOUT(m_controller->timelineInfo().currentTime > 1.0, kStartMs);
            server.stop();
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_controller->errorMessage().value_or(QString()), finalError,
                                  kReconnectsMs);
        // errors has at least one entry here, because reaching the final error is itself a change.
        QVERIFY2(errors.first().contains(firstError), qPrintable(errors.join(u'\n')));
        QVERIFY(!m_controller->isReconnecting());
        const QByteArray text = log();
        for (int attempt = 1; attempt <= 3; ++attempt)
            QVERIFY(text.contains(
                QStringLiteral("[MediaKit] Reconnecting... (Attempt %1/3)").arg(attempt).toUtf8()));

        // No fourth attempt.
        const qsizetype requests = server.requests().size();
        // Three seconds with no new request and no fourth attempt line shows that the series has
        // stopped.
        QTest::qWait(3000);
        QCOMPARE(server.requests().size(), requests);
        QVERIFY(!log().contains("(Attempt 4/3)"));

        // Generous bounds: 2 s of retry timer plus 2 s of wait between attempts.
        QCOMPARE(attemptsStartedMs.size(), 3);
        // Three start times give two gaps, and each gap must fall between 3.5 and 20 s.
        for (int i = 1; i < attemptsStartedMs.size(); ++i) {
            const qint64 gap = attemptsStartedMs[i] - attemptsStartedMs[i - 1];
            QVERIFY2(gap >= 3500 && gap < 20000, qPrintable(QString::number(gap)));
        }
    }
};

int main(int argc, char* argv[]) {
    // The graphics API has to be chosen before QGuiApplication is constructed.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // libmpv requires the C numeric locale, and the application constructor can set the locale
    // from the environment, so this call comes after it.
    std::setlocale(LC_NUMERIC, "C");
    TestMediaKitPlayer test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_media_kit_player.moc"
