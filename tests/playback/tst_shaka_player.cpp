/*
 * Runs the web-view engine end to end against a local HTTP server that serves clear and protected
 * media. It checks first frames, the headers sent upstream, key handling, track and subtitle
 * reporting, surface moves and disposal. PlayerHarness starts each player from a channel built by
 * route(), which points at the server and may carry a JSON key set from keySet(). The tests read
 * the page back through evaluate() and callFromPage(), which run script in the controller's web
 * view and wait for its answer. They also scan server requests and the harness log for any form of
 * the test keys listed by keyForms().
 */
#include "../protection/protection_media.h"
#include "playback/player_factory.h"
#include "playback_engines.h"
#include "player_harness.h"
#include "playlist/blocking_wait.h"
#include "subtitles/subtitle_cue.h"
#include "support/media_http_server.h"
#include "web/shaka_player_controller.h"
#include "web/web_view_platform.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QJSEngine>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Links in the statically built playback QML plugin so its QML types can be loaded in this test
// binary.
Q_IMPORT_QML_PLUGIN(Quorvel_PlaybackPlugin)

namespace {

// Turns a hex string into raw bytes, then into base64url without trailing '=' padding, the form
// key ids and keys take in a JSON Web Key.
QString base64Url(const QString& hex) {
    return QString::fromLatin1(QByteArray::fromHex(hex.toLatin1())
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A JSON key set with the media's key ids and the given keys.
QString keySet(const QString& videoKey, const QString& audioKey) {
    auto entry = [](const QString& kid, const QString& key) {
        // Each entry is a symmetric ("oct") JSON Web Key that pairs a key id with its key.
        return QStringLiteral(R"({"kty":"oct","kid":"%1","k":"%2"})").arg(base64Url(kid), base64Url(key));
    };
    // The set lists the video entry first, then audio; "type" carries the session type as in the
    // ClearKey license format.
    return QStringLiteral(R"({"keys":[%1,%2],"type":"temporary"})")
        .arg(entry(ProtectionMedia::kVideoKeyId, videoKey), entry(ProtectionMedia::kAudioKeyId, audioKey));
}

// Every form the test keys could take in a log line or a request.
QList<QByteArray> keyForms() {
    QList<QByteArray> forms;
    // Six forms in all, for each of the two keys: the hex as given, the hex in upper case, and
    // base64url.
    for (const QString& key : {ProtectionMedia::kVideoKey, ProtectionMedia::kAudioKey}) {
        forms.append(key.toLatin1());
        forms.append(key.toUpper().toLatin1());
        forms.append(base64Url(key).toLatin1());
    }
    return forms;
}

// What a page script leaves behind, read back through the web view.
class ScriptResult : public QObject {
    Q_OBJECT
public:
    // Holds what the page script returned, and stays invalid until take() runs.
    QVariant value;
    bool done = false;
    // Called from the JavaScript closure built in evaluate(); Q_INVOKABLE makes it callable from
    // script.
    Q_INVOKABLE void take(const QVariant& result) {
        value = result;
        done = true;
    }
};

QVariant evaluate(QQuickItem* webView, const QString& script) {
    QQmlEngine* engine = qmlEngine(webView);
    ScriptResult sink;
    // CppOwnership keeps the JS engine from deleting this stack object when the wrapper made by
    // newQObject is collected.
    QJSEngine::setObjectOwnership(&sink, QJSEngine::CppOwnership);
    // Builds a function that takes the sink and returns a callback forwarding the script's result
    // to sink.take.
    QJSValue callback =
        engine->evaluate(QStringLiteral("(function (sink) { return function (r) { sink.take(r); }; })"))
            .call({engine->newQObject(&sink)});
    // Invokes the web view's runJavaScript by name through the meta-object, with the script and
    // callback; the result comes back asynchronously.
    QMetaObject::invokeMethod(webView, "runJavaScript", Q_ARG(QString, script), Q_ARG(QJSValue, callback));
    (void)QTest::qWaitFor([&] { return sink.done; }, 10000);
    return sink.value;
}

// Calls a host handler from the page and waits for its reply.
QVariantMap callFromPage(QQuickItem* webView, const QString& arguments) {
    // Clears __reply, then calls the host handler and stores the JSON text of its resolved value
    // in __reply. The trailing "true" makes the script's own completion value a plain boolean
    // rather than the promise.
    evaluate(webView, QStringLiteral("window.__reply = null; window.quorvelHost.callHandler(%1)"
                                     ".then(function (r) { window.__reply = JSON.stringify(r); }); true")
                          .arg(arguments));
    QVariant reply;
    (void)QTest::qWaitFor(
        [&] {
            reply = evaluate(webView, QStringLiteral("window.__reply"));
            return reply.typeId() == QMetaType::QString;
        },
        15000);
    // A timeout, or a reply that is not a JSON object, gives an empty map, which then fails the
    // caller's comparison.
    return QJsonDocument::fromJson(reply.toString().toUtf8()).toVariant().toMap();
}

// True when something accepts a connection on the local port within 2 s; used to check that the
// proxy has closed.
bool portOpen(int port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return socket.waitForConnected(2000);
}

} // namespace

class TestShakaPlayer : public QObject {
    Q_OBJECT

    PlayerHarness m_harness;

    ShakaPlayerController* controller() const {
        return qobject_cast<ShakaPlayerController*>(m_harness.controller());
    }

    // Builds a channel of type "mpd" for a path on the test server. The license key is set only
    // when one is given, so clear routes carry none.
    M3UChannel route(const MediaHttpServer& server, const QString& path, const QString& key = {}) {
        M3UChannel channel = PlayerHarness::route(server.url(path).toString(), QStringLiteral("mpd"));
        if (!key.isEmpty())
            channel.licenseKey = key;
        return channel;
    }

    // A failing QVERIFY2 returns only from this helper; the test goes on, already marked failed.
    void verifyNoKeyIn(const QByteArray& text, const char* where) {
        for (const QByteArray& form : keyForms())
            QVERIFY2(!text.contains(form), where);
    }

private Q_SLOTS:
    void initTestCase() {
        PROTECTION_MEDIA_REQUIRED();
        // Registers the web-view engine with the factory for every test that follows.
        PlayerFactory::registerEngine(PlayerFactory::Engine::webView, PlaybackEngines::webView());
    }

    void init() { m_harness.init(); }
    void cleanup() { m_harness.cleanup(); }

    // Clear, cenc and cbcs all show their first frame; upstream sees the
    // channel's headers (or okhttp) and never a key; the page can reach the
    // host's key handler.
    void playsEachSchemeWithTheChannelsHeaders_data() {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("withHeaders");
        // The clear row sends no custom headers, so upstream must see the default "okhttp" agent
        // and no Referer or X-Token.
        QTest::newRow("clear, default agent") << QStringLiteral("clear") << false;
        QTest::newRow("cenc, channel headers") << QStringLiteral("cenc") << true;
        QTest::newRow("cbcs, channel headers") << QStringLiteral("cbcs") << true;
    }
    void playsEachSchemeWithTheChannelsHeaders() {
        QFETCH(QString, scheme);
        QFETCH(bool, withHeaders);
        MediaHttpServer server(ProtectionMedia::directory());
        QVERIFY(server.start());
        std::optional<HeaderMap> headers;
        if (withHeaders) {
            headers.emplace();
            // Given in lower case, yet each request is expected to carry a User-Agent header with
            // this value.
            headers->insert(QStringLiteral("user-agent"), QStringLiteral("ChannelAgent/2.0"));
            headers->insert(QStringLiteral("Referer"), QStringLiteral("http://ref.example/page"));
            headers->insert(QStringLiteral("X-Token"), QStringLiteral("abc"));
        }
        // Clear media gets no key; cenc and cbcs get the media's real video and audio keys.
        const QString key = scheme == QLatin1String("clear")
                                ? QString()
                                : keySet(ProtectionMedia::kVideoKey, ProtectionMedia::kAudioKey);
        m_harness.start(route(server, scheme + QStringLiteral("/manifest.mpd"), key),
                        PlayerHarness::source(headers));
        // A QVERIFY failing inside the harness's start returns only from start, so the test checks
        // here and stops.
        if (QTest::currentTestFailed())
            return;
        int firstFrames = 0;
        // Counted to prove the callback fires exactly once, not just that the flag is set.
        controller()->setOnFirstFrame([&] { ++firstFrames; });

        QTRY_VERIFY_WITH_TIMEOUT(controller()->firstFrameReported(), PlayerHarness::kStartMs);
        QCOMPARE(firstFrames, 1);
        QVERIFY(controller()->webView());
        QVERIFY(controller()->pageAddress().startsWith(QStringLiteral("http://localhost:")));

        // A reply through the bridge: the keys come from the route, never from the page.
        const QVariantMap reply =
            callFromPage(controller()->webView(), QStringLiteral("'hostClearKey', 'initializeKeys', {}"));
        // The host hands out keys from the route. A clear channel has none and gets a format
        // error; a keyed one reports both its keys.
        if (key.isEmpty())
            QCOMPARE(reply, (QVariantMap{{"success", false}, {"error", "Invalid DRM key format"}}));
        else
            QCOMPARE(reply, (QVariantMap{{"success", true}, {"keyCount", 2}}));
        // Without the options argument, the handler rejects the call.
        QCOMPARE(callFromPage(controller()->webView(), QStringLiteral("'hostClearKey', 'initializeKeys'")),
                 (QVariantMap{{"success", false}, {"error", "Invalid arguments"}}));

        // The "/<scheme>/v_" prefix counts video segment requests, which shows media was fetched.
        QVERIFY(server.requestCount("/" + scheme.toLatin1() + "/v_") > 0);
        for (const auto& request : server.requests()) {
            QCOMPARE(request.header("User-Agent"),
                     withHeaders ? QByteArray("ChannelAgent/2.0") : QByteArray("okhttp"));
            QCOMPARE(request.header("Referer"),
                     withHeaders ? QByteArray("http://ref.example/page") : QByteArray());
            QCOMPARE(request.header("X-Token"), withHeaders ? QByteArray("abc") : QByteArray());
            // The path and every header are joined into one text, so a key in any of them is
            // caught.
            QByteArray all = request.path;
            for (const auto& [name, value] : request.headers)
                all += name + ": " + value + "\n";
            verifyNoKeyIn(all, "a key reached the upstream server");
        }
        verifyNoKeyIn(m_harness.log(), "a key reached the log");
    }

    void wrongKeyNeverShowsAFrame() {
        MediaHttpServer server(ProtectionMedia::directory());
        QVERIFY(server.start());
        // One key for both tracks, differing from the media's keys.
        const QString wrong = QStringLiteral("000102030405060708090a0b0c0d0e0f");
        m_harness.start(route(server, QStringLiteral("cenc/manifest.mpd"), keySet(wrong, wrong)),
                        PlayerHarness::source());
        if (QTest::currentTestFailed())
            return;
        // The page fetched media and tried to decrypt it.
        QTRY_VERIFY_WITH_TIMEOUT(server.requestCount("/cenc/v_1.m4s") > 0, PlayerHarness::kStartMs);
        // A fixed five-second wait, during which no first frame may appear.
        QTest::qWait(5000);
        QVERIFY(!controller()->firstFrameReported());
        // The page is alive and answers.
        QCOMPARE(
            evaluate(controller()->webView(), QStringLiteral("document.getElementById('video') !== null")),
            QVariant(true));
        // The page process must not have ended over the failed decryption.
        QVERIFY(!m_harness.log().contains("Render process terminated"));
    }

    // The tracks of a stream with two qualities, audio and subtitles reach
    // the controller; quality changes and subtitle cues come back; a second
    // surface shows the same web view without loading the page again.
    void tracksQualitiesAndSubtitles() {
        MediaHttpServer server(ProtectionMedia::directory());
        QVERIFY(server.start());
        m_harness.start(route(server, QStringLiteral("web/manifest.mpd")), PlayerHarness::source());
        if (QTest::currentTestFailed())
            return;

        // Waits until both video qualities are listed, then reads the track set once.
        QTRY_COMPARE_WITH_TIMEOUT(controller()->availableTracks().video.size(), 2, PlayerHarness::kStartMs);
        const AvailableTracks tracks = controller()->availableTracks();
        QVERIFY(!tracks.audio.isEmpty());
        QCOMPARE(tracks.text.size(), 1);
        QCOMPARE(tracks.text.first().language, std::optional<QString>(QStringLiteral("en")));
        // Auto quality is expected before anything is chosen.
        QTRY_COMPARE_WITH_TIMEOUT(controller()->currentTracks().videoId,
                                  std::optional<int>(CurrentTracks::kAutoQuality), 5000);

        // Picks the 120-line rendition by height, since its id is only known at run time.
        const auto small = std::find_if(tracks.video.cbegin(), tracks.video.cend(),
                                        [](const Track& t) { return t.height == 120; });
        QVERIFY(small != tracks.video.cend());
        controller()->selectTrack(QStringLiteral("video"), small->id);
        QTRY_COMPARE_WITH_TIMEOUT(controller()->currentTracks().videoId, std::optional<int>(small->id), 5000);
        controller()->selectTrack(QStringLiteral("video"), CurrentTracks::kAutoQuality);
        QTRY_COMPARE_WITH_TIMEOUT(controller()->currentTracks().videoId,
                                  std::optional<int>(CurrentTracks::kAutoQuality), 5000);

        QTRY_VERIFY_WITH_TIMEOUT(!controller()->subtitleCues().isEmpty(), 15000);
        QCOMPARE(controller()->subtitleCues().first().value<SubtitleCue>().text(),
                 QStringLiteral("Quorvel subtitle line"));
        controller()->selectTrack(QStringLiteral("text"), CurrentTracks::kSubtitlesOff);
        QTRY_COMPARE_WITH_TIMEOUT(controller()->currentTracks().textId,
                                  std::optional<int>(CurrentTracks::kSubtitlesOff), 5000);
        // A subtitle change leaves Auto quality as it was.
        QCOMPARE(controller()->currentTracks().videoId, std::optional<int>(CurrentTracks::kAutoQuality));

        // The video view rebuilds: the same web view moves over, the page stays.
        QQuickItem* webView = controller()->webView();
        // The manifest request count before the move; it must not grow afterwards.
        const qsizetype manifests = server.requestCount("/web/manifest.mpd");
        // showVideo builds a second window, and the controller's web view must move into it.
        auto second = PlayerHarness::showVideo(controller());
        QTRY_VERIFY(controller()->webView() && controller()->webView()->window() == second.get());
        QCOMPARE(controller()->webView(), webView);
        // A single "Loading started" line means the page loaded once for both surfaces.
        QCOMPARE(m_harness.log().count("[WebView] → Loading started"), 1);
        QCOMPARE(server.requestCount("/web/manifest.mpd"), manifests);
    }

    void disposeDuringLoadClosesTheProxy() {
        MediaHttpServer server(ProtectionMedia::directory());
        QVERIFY(server.start());

        // While the proxy starts.
        auto& owned = m_harness.ownedController();
        // Sets the harness-owned controller directly, so initialize and dispose can be driven by
        // hand.
        owned = PlayerFactory::createPlayer(route(server, QStringLiteral("clear/manifest.mpd")),
                                            PlayerHarness::source());
        // initialize is started but not awaited, so dispose runs while the proxy is starting.
        // initialize is then awaited so it can finish.
        QCoro::Task<> initializing = owned->initialize();
        blockingWait(owned->dispose());
        blockingWait(std::move(initializing));
        // A player disposed while starting must not end up initialized.
        QVERIFY(!owned->isInitialized());
        // Counted after the first dispose, so the last check expects exactly one more "Disposed"
        // line.
        const qsizetype disposedBefore = m_harness.log().count("[ShakaPlayer] Disposed");
        const int firstPort = controller()->proxyPort();
        // A port of 0 means no proxy port was reported, so there is nothing to check.
        if (firstPort)
            QVERIFY(!portOpen(firstPort));
        // Releases the first player before the second scenario.
        m_harness.release();

        // While the page loads.
        m_harness.start(route(server, QStringLiteral("clear/manifest.mpd")), PlayerHarness::source());
        if (QTest::currentTestFailed())
            return;
        const int port = controller()->proxyPort();
        QVERIFY(port > 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_harness.log().contains("[WebView] → Loading started"),
                                 PlayerHarness::kStartMs);
        // The spy starts before dispose, so any timeline update after disposal is seen during the
        // next three seconds.
        QSignalSpy timeline(controller(), &PlayerController::timelineInfoChanged);
        blockingWait(controller()->dispose());
        QVERIFY(!portOpen(port));
        QVERIFY(!controller()->webView());
        QTest::qWait(3000);
        QCOMPARE(timeline.size(), 0);
        QCOMPARE(m_harness.log().count("[ShakaPlayer] Disposed"), disposedBefore + 1);
    }
};

int main(int argc, char* argv[]) {
    // The graphics API is chosen before QGuiApplication or any window exists, and the web view
    // platform is prepared before the application too; a custom main lets both steps run first.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    WebViewPlatform::prepareProcess();
    QGuiApplication app(argc, argv);
    TestShakaPlayer test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_shaka_player.moc"
