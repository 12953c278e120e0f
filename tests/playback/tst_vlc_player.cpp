/*
 * Runs the VLC engine against a local HTTP server. It checks which headers reach VLC as media
 * options, that URL header suffixes are cut from the opened address, and how tracks, volume and
 * seeking act on the engine. It also checks reconnection when a stream that played goes away, and
 * when one never played. Each test sets the vlc engine in init() and starts its player through
 * start(); cleanup waits until no VLC core is left alive before the harness is reset.
 */
#include "playback_engines.h"
#include "player_harness.h"
#include "shell/settings_service.h"
#include "support/media_http_server.h"
#include "vlc/vlc_core.h"
#include "vlc/vlc_library.h"
#include "vlc/vlc_player_controller.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quorvel_PlaybackPlugin)

namespace {

constexpr int kStartMs = PlayerHarness::kStartMs;
constexpr int kReconnectsMs = 60000; // three failed attempts take about 15 s

// Reads the volume from libvlc for the controller's core player. The static_cast takes the
// controller to be a VLC one, which start() verifies.
int engineVolume(PlayerController* controller) {
    const auto core = static_cast<VlcPlayerController*>(controller)->core();
    return VlcLibrary::api().libvlc_audio_get_volume(core->player());
}

// Latin-1 pairs, returned already wrapped in an optional to fit the headers column.
std::optional<HeaderMap> headers(std::initializer_list<std::pair<const char*, const char*>> entries) {
    HeaderMap map;
    for (const auto& [name, value] : entries)
        map.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return map;
}

} // namespace

// What only the VLC engine does: which headers reach VLC, its track numbering,
// its volume scale, and the reconnect series against a server that stays
// away. What every engine must do is in tst_player_contract.
class TestVlcPlayer : public QObject {
    Q_OBJECT

    PlayerHarness m_harness;
    // Set by start() and cleared in cleanup(); the harness owns the controller.
    PlayerController* m_controller = nullptr;

    // A failing QVERIFY here returns only from start, so each caller checks currentTestFailed.
    void start(const QString& url) {
        m_harness.start(PlayerHarness::route(url), PlayerHarness::source());
        m_controller = m_harness.controller();
        QVERIFY(qobject_cast<VlcPlayerController*>(m_controller));
    }

private Q_SLOTS:
    void initTestCase() {
        // makeMedia returns an empty string on success, or else the reason it failed.
        const QString error = m_harness.makeMedia();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        VlcLibrary::initialize();
        // The test machine has no sound device; VLC's memory output keeps a volume to read back.
        VlcCore::setExtraArguments({QByteArrayLiteral("--aout=amem")});
        PlayerFactory::registerEngine(PlayerFactory::Engine::vlc, PlaybackEngines::vlc());
    }

    void init() {
        m_harness.init();
        // Every test runs with the vlc engine setting.
        SettingsService::setString(QStringLiteral("player_engine"), QStringLiteral("vlc"));
    }

    void cleanup() {
        // Releases the player first, then waits up to 10 s for every VLC core to be gone, so none
        // outlives the test.
        m_harness.release();
        m_controller = nullptr;
        QTRY_COMPARE_WITH_TIMEOUT(VlcCore::liveCount(), 0, 10000);
        m_harness.cleanup();
    }

    void mediaOptionsCarryOnlyTheUserAgentAndTheReferrer_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<HeaderMap>>("headers");
        QTest::addColumn<QByteArrayList>("options");
        // Only User-Agent and Referer become options, as ":http-user-agent=" and
        // ":http-referrer=". No header map gives no options.
        QTest::newRow("no headers") << "http://h/a.m3u8" << std::optional<HeaderMap>() << QByteArrayList();
        QTest::newRow("others are not sent")
            << "http://h/a.m3u8" << headers({{"Origin", "O"}, {"X-Token", "t"}, {"Cookie", "c"}})
            << QByteArrayList();
        QTest::newRow("user agent and referrer")
            << "http://h/a.m3u8" << headers({{"User-Agent", "UA"}, {"Origin", "O"}, {"Referer", "R"}})
            << QByteArrayList({":http-user-agent=UA", ":http-referrer=R"});
        // When both spellings are present, the lower-case values are used.
        QTest::newRow("lower-case names come first")
            << "http://h/a.m3u8"
            << headers({{"User-Agent", "Upper"},
                        {"user-agent", "lower"},
                        {"Referer", "Upper"},
                        {"referer", "lower"}})
            << QByteArrayList({":http-user-agent=lower", ":http-referrer=lower"});
        // The URL's agent and referer beat the given agent, and the URL's origin is dropped like
        // any other name.
        QTest::newRow("URL suffixes win")
            << "http://h/a.m3u8|user-agent=FromUrl|origin=O|referer=RUrl"
            << headers({{"user-agent", "Given"}})
            << QByteArrayList({":http-user-agent=FromUrl", ":http-referrer=RUrl"});
        // Only the spellings above count; "USER-AGENT" and "Referrer" are ignored.
        QTest::newRow("other names are not guessed")
            << "http://h/a.m3u8" << headers({{"USER-AGENT", "x"}, {"Referrer", "y"}}) << QByteArrayList();
    }
    void mediaOptionsCarryOnlyTheUserAgentAndTheReferrer() {
        QFETCH(QString, url);
        QFETCH(std::optional<HeaderMap>, headers);
        QFETCH(QByteArrayList, options);
        QCOMPARE(VlcPlayerController::_mediaOptions(url, headers), options);
    }

    // The URL's header suffixes are not part of the address VLC opens.
    void suffixesAreCutFromTheAddress() {
        MediaHttpServer server(m_harness.mediaRoot());
        QVERIFY(server.start());
        start(server.url(QStringLiteral("hls/index.m3u8")).toString() +
              QStringLiteral("|User-Agent=Suffix/2"));
        if (QTest::currentTestFailed())
            return;
        // Over half a second played means VLC has fetched the playlist and segments.
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->timelineInfo().currentTime > 0.5, kStartMs);
        QVERIFY(!server.requests().isEmpty());
        for (const auto& request : server.requests()) {
            // No request path may contain the bar, and every request must carry the suffix's
            // agent.
            QVERIFY2(!request.path.contains('|'), request.path.constData());
            QCOMPARE(request.header("User-Agent"), QByteArray("Suffix/2"));
        }
    }

    void tracksAndControlsActOnTheEngine() {
        MediaHttpServer server(m_harness.mediaRoot());
        QVERIFY(server.start());
        start(server.url(QStringLiteral("tracks.mkv")).toString());
        if (QTest::currentTestFailed())
            return;
        // Waits for both audio tracks, the first frame and a current audio track before reading
        // the tracks once.
        QTRY_COMPARE_WITH_TIMEOUT(m_controller->availableTracks().audio.size(), 2, kStartMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->firstFrameReported(), kStartMs);
        QTRY_VERIFY(m_controller->currentTracks().audioId);

        const AvailableTracks tracks = m_controller->availableTracks();
        QCOMPARE(tracks.video.size(), 1);
        QCOMPARE(tracks.text.size(), 1);
        // VLC tells no video height: the track menu shows no video section.
        QCOMPARE(tracks.video[0].height, std::nullopt);
        // Every track has a non-empty label.
        for (const Track& t : tracks.audio + tracks.video + tracks.text)
            QVERIFY(t.label && !t.label->isEmpty());
        QVERIFY(tracks.audio[0].label->contains(QStringLiteral("English")));
        QCOMPARE(m_controller->currentTracks().audioId, tracks.audio[0].id);
        // The first audio track starts out active.
        QVERIFY(tracks.audio[0].active && !tracks.audio[1].active);

        const int second = tracks.audio[1].id;
        m_controller->selectTrack(QStringLiteral("audio"), second);
        QTRY_COMPARE(m_controller->currentTracks().audioId, second);
        QVERIFY(m_controller->availableTracks().audio[1].active &&
                !m_controller->availableTracks().audio[0].active);

        const int subtitle = tracks.text[0].id;
        m_controller->selectTrack(QStringLiteral("text"), subtitle);
        QTRY_COMPARE(m_controller->currentTracks().textId, subtitle);
        // -1 turns subtitles off, which leaves textId empty.
        m_controller->selectTrack(QStringLiteral("text"), -1);
        QTRY_VERIFY(!m_controller->currentTracks().textId);

        // Unknown ids and types change nothing.
        const CurrentTracks before = m_controller->currentTracks();
        // 77 is no track id here, and "chapter" no track type; 500 ms gives any change time to
        // show.
        m_controller->selectTrack(QStringLiteral("audio"), 77);
        m_controller->selectTrack(QStringLiteral("chapter"), 0);
        QTest::qWait(500);
        QCOMPARE(m_controller->currentTracks(), before);

        // VLC's scale is in percent.
        m_controller->setVolume(0.5);
        // 0.5 appears in the engine as 50.
        QTRY_COMPARE(engineVolume(m_controller), 50);
        m_controller->toggleMute();
        QTRY_COMPARE(engineVolume(m_controller), 0);
        m_controller->setVolume(1.7); // clamped, and silent while muted
        // The stored volume reads back clamped to 1.0, while the engine stays at 0 while muted.
        QCOMPARE(m_controller->volume(), 1.0);
        QTest::qWait(300);
        QCOMPARE(engineVolume(m_controller), 0);
        m_controller->toggleMute();
        // Unmuting applies the stored 1.0 as 100.
        QTRY_COMPARE(engineVolume(m_controller), 100);

        m_controller->seekTo(20.0);
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->timelineInfo().currentTime >= 20.0, kStartMs);
        // Going from at least 20 s to under 15 s means the skip moves back more than 5 s from
        // wherever playback had reached.
        m_controller->skipBackward();
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->timelineInfo().currentTime < 15.0, kStartMs);
    }

    // A stream that has played and then stays away: three attempts, then the
    // engine gives up; one that never played does not start the series.
    void failedStreamsReconnectThreeTimes() {
        MediaHttpServer server(m_harness.mediaRoot());
        server.addLivePlaylist(QStringLiteral("live.m3u8"), QStringLiteral("long/index.m3u8"), 3);
        QVERIFY(server.start());
        start(server.url(QStringLiteral("live.m3u8")).toString());
        if (QTest::currentTestFailed())
            return;
        QStringList errors;
        connect(m_controller, &PlayerController::errorMessageChanged, this,
                [&] { errors.append(m_controller->errorMessage().value_or(QStringLiteral("<none>"))); });
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->timelineInfo().currentTime > 1.0, kStartMs);
        // Stopping the server after more than a second of playback makes the stream go away after
        // it has played.
        server.stop();

        QTRY_COMPARE_WITH_TIMEOUT(m_controller->errorMessage().value_or(QString()),
                                  QStringLiteral("Playback failed after 3 attempts"), kReconnectsMs);
        // The first message reports the stop before the attempts begin.
        QCOMPARE(errors.first(), QStringLiteral("Playback stopped unexpectedly"));
        QVERIFY(!m_controller->isReconnecting());
        const QByteArray text = m_harness.log();
        // Each of the three attempts must be logged with its number out of 3.
        for (int attempt = 1; attempt <= 3; ++attempt)
            QVERIFY(
                text.contains(QStringLiteral("[VLC] Reconnecting... (Attempt %1/3)").arg(attempt).toUtf8()));
        // Three more seconds without a fourth attempt shows the series has ended.
        QTest::qWait(3000);
        QVERIFY(!m_harness.log().contains("(Attempt 4/3)"));
    }

    // Not reconnected, but reported: the page shows its error instead of a
    // loading cover that never ends.
    void streamThatNeverPlayedIsNotReconnected() {
        MediaHttpServer server(m_harness.mediaRoot());
        QVERIFY(server.start());
        start(server.url(QStringLiteral("missing.m3u8")).toString());
        if (QTest::currentTestFailed())
            return;
        QSignalSpy failed(m_controller, &PlayerController::playbackFailed);
        // The server must have been asked for the missing playlist at least once.
        QTRY_VERIFY_WITH_TIMEOUT(server.requestCount("/missing.m3u8") >= 1, kStartMs);
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kStartMs);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("The stream could not be opened"));
        QCOMPARE(m_controller->errorMessage(), QStringLiteral("The stream could not be opened"));
        // Four seconds with no reconnect line and still only one failure show no series began.
        QTest::qWait(4000);
        QVERIFY(!m_harness.log().contains("[VLC] Reconnecting..."));
        QCOMPARE(failed.count(), 1);
        QVERIFY(!m_controller->firstFrameReported());
    }
};

int main(int argc, char* argv[]) {
    // The graphics API is chosen before QGuiApplication exists, which is why this file has its own
    // main.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    TestVlcPlayer test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_vlc_player.moc"
