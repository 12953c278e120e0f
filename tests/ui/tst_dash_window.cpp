/*
 * Drives the application's real window through a playlist of three DASH channels and checks what
 * each does inside the embedded web page. initTestCase starts two local media servers on the same
 * directory, the second requiring a header, writes a text playlist pointing at them, registers it
 * as a source and opens the player page. Each test function then picks a channel through the
 * channel browser, waits for its first frame and reads the page's video element back through
 * evaluate. All functions share one window, so each pick replaces the channel before it, and a
 * failing helper ends its caller through STEP.
 */
#include "../protection/protection_media.h"
#include "app_startup.h"
#include "playback/player_controller.h"
#include "playlist/blocking_wait.h"
#include "playlist/m3u_source_service.h"
#include "support/media_http_server.h"
#include "support/quick_window_driver.h"
#include "support/test_environment.h"
#include "web/web_view_platform.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

// What a page script leaves behind, read back through the web view.
class ScriptResult : public QObject {
    Q_OBJECT
public:
    // The page's answer, kept as the callback handed it; stays invalid until take runs.
    QVariant value;
    // Set only by take, so the wait in evaluate can tell a real answer from none.
    bool done = false;
    Q_INVOKABLE void take(const QVariant& result) {
        value = result;
        done = true;
    }
};

// Runs a script in the page and blocks until its result arrives or 10 seconds pass; a null view, a
// view without a QML engine, or a timeout gives an invalid QVariant when nothing has arrived.
QVariant evaluate(QQuickItem* webView, const QString& script) {
    QQmlEngine* engine = webView ? qmlEngine(webView) : nullptr;
    if (!engine)
        return {};
    ScriptResult sink;
    // The sink lives on this stack frame, so C++ ownership keeps the JS engine from deleting it
    // when the wrapper is collected.
    QJSEngine::setObjectOwnership(&sink, QJSEngine::CppOwnership);
    // Builds a JS function closed over the sink, since runJavaScript takes its callback as a
    // QJSValue; whatever the page returns flows into take.
    QJSValue callback =
        engine->evaluate(QStringLiteral("(function (sink) { return function (r) { sink.take(r); }; })"))
            .call({engine->newQObject(&sink)});
    // Called by name through the meta-object because the web view is only known here as a
    // QQuickItem.
    QMetaObject::invokeMethod(webView, "runJavaScript", Q_ARG(QString, script), Q_ARG(QJSValue, callback));
    (void)QTest::qWaitFor([&] { return sink.done; }, 10000);
    return sink.value;
}

// The media's two keys as a JSON key set, as playlists carry them.
QString keySet() {
    // Hex text to unpadded base64url, the form JSON key sets use; for example hex 0102 gives bytes
    // 01 02 and then AQI.
    const auto base64Url = [](const QString& hex) {
        return QString::fromLatin1(
            QByteArray::fromHex(hex.toLatin1())
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    const auto entry = [&](const QString& kid, const QString& key) {
        return QStringLiteral(R"({"kty":"oct","kid":"%1","k":"%2"})").arg(base64Url(kid), base64Url(key));
    };
    // Both entries go into one set, so a single license_key line carries the video key and the
    // audio key together.
    return QStringLiteral(R"({"keys":[%1,%2],"type":"temporary"})")
        .arg(entry(ProtectionMedia::kVideoKeyId, ProtectionMedia::kVideoKey),
             entry(ProtectionMedia::kAudioKeyId, ProtectionMedia::kAudioKey));
}

} // namespace

// A helper's failure ends the test function too.
#define STEP(call)                                                                                           \
    do {                                                                                                     \
        call;                                                                                                \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)

// A new user's playlist of DASH channels in the real window: clear DASH
// with two qualities, ClearKey DASH with its keys in #KODIPROP lines, and
// DASH from a source that answers only with its token header; each shows
// its first frame in the web view, and the bars' volume, seek and quality
// menu reach the page.
class TestDashWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Serves the clear and protected channels with no header check.
    std::unique_ptr<MediaHttpServer> m_server;
    // Same media, but set to require the header, so the Token channel plays only when the
    // playlist's header reaches it.
    std::unique_ptr<MediaHttpServer> m_tokenServer;
    std::unique_ptr<AppStartup> m_app;
    // Owned by the application, not by the test.
    QQuickWindow* m_window = nullptr;
    QuickWindowDriver m_driver;

    static constexpr int kStartMs = 60000; // a loaded machine starts the web view slowly

    QQuickItem* item(const QString& name) const { return m_driver.item(name); }
    // Dereferences playerPage unchecked, so it needs the player page that initTestCase waits for.
    QObject* page() const { return item("playerPage")->findChild<QObject*>("playerPageController"); }
    QObject* browser() const { return m_driver.popup("channelBrowser"); }
    // Null while the page's controller property holds no PlayerController, as before the first
    // channel.
    PlayerController* playing() const {
        return qobject_cast<PlayerController*>(page()->property("controller").value<QObject*>());
    }
    double position() const { return playing()->timelineInfo().currentTime; }

    // A bar faded to zero opacity reads as hidden even while it is still visible.
    bool isShown(const QString& name) const {
        QQuickItem* i = item(name);
        return i && i->isVisible() && i->opacity() > 0;
    }

    // The controller owns the web view; it is found in the visual tree only.
    QQuickItem* webView() const {
        // Depth-first walk over the scene: takeLast pops a stack, and a hidden web view is passed
        // over, so the first visible one wins.
        QList<QQuickItem*> pending{m_window->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem* i = pending.takeLast();
            if (i->inherits("QQuickWebEngineView") && i->isVisible())
                return i;
            pending += i->childItems();
        }
        return nullptr;
    }

    void press(Qt::Key key) {
        // Focus first, so the key reaches the player rather than whichever control last held
        // focus.
        item("videoPlayerWithControls")->forceActiveFocus();
        QTest::keyClick(m_window, key);
    }

    // A key brings the bars back wherever the pointer is (Up at full volume
    // changes nothing else).
    void showBars() {
        // Fails the caller when an earlier step left the volume below full.
        QCOMPARE(playing()->volume(), 1.0);
        press(Qt::Key_Up);
        QTRY_VERIFY(isShown("bottomBar"));
    }

    void pickChannel(const QString& name) {
        // The browser is already open after initTestCase, so the first pick skips the button;
        // later picks reopen it from the bars.
        if (!browser()->property("opened").toBool()) {
            showBarsOrTop();
            if (QTest::currentTestFailed())
                return;
            QVERIFY(m_driver.click(item("browserButton")));
            QTRY_VERIFY(browser()->property("opened").toBool());
        }
        QQuickItem* row = nullptr;
        // The row list is rebuilt on each retry, and the assignment keeps the match once rows have
        // appeared.
        QTRY_VERIFY(row = [&]() -> QQuickItem* {
            for (QQuickItem* r : m_driver.visibleItems("channelRow"))
                if (r->property("name").toString() == name)
                    return r;
            return nullptr;
        }());
        QVERIFY(m_driver.click(row));
        // The browser closing confirms the click was taken as a pick.
        QTRY_VERIFY(!browser()->property("visible").toBool());
    }

    // Before the first channel there is no web view to cover the pointer.
    void showBarsOrTop() {
        // Before any channel playing() is null, and the top bar is waited for instead.
        if (playing())
            showBars();
        else
            QTRY_VERIFY(isShown("topBar"));
    }

    void waitForFirstFrame(const QString& channel) {
        // Each wait gets the full start time, moving from page state to controller, loading
        // overlay and finally the visible web view.
        QTRY_COMPARE_WITH_TIMEOUT(page()->property("channelName").toString(), channel, kStartMs);
        QTRY_VERIFY_WITH_TIMEOUT(playing(), kStartMs);
        QTRY_VERIFY_WITH_TIMEOUT(!isShown("playerLoadingOverlay"), kStartMs);
        QTRY_VERIFY_WITH_TIMEOUT(webView(), kStartMs);
        // The title is the channel name in brackets followed by the application's name.
        QCOMPARE(m_window->title(), "[" + channel + "] - Quorvel Player");
    }

    // The property text is appended to the page's video element, so volume reads
    // document.getElementById('video').volume.
    QVariant pageVideo(const QString& property) {
        return evaluate(webView(), QStringLiteral("document.getElementById('video').") + property);
    }

private Q_SLOTS:
    void initTestCase() {
        PROTECTION_MEDIA_REQUIRED();
        m_env = std::make_unique<TestEnvironment>();
        m_server = std::make_unique<MediaHttpServer>(ProtectionMedia::directory());
        QVERIFY(m_server->start());
        m_tokenServer = std::make_unique<MediaHttpServer>(ProtectionMedia::directory());
        // With the header required, the Token channel's requests prove what the player sends.
        m_tokenServer->requireHeader("X-Token", "t0k3n");
        QVERIFY(m_tokenServer->start());

        // Three entries, each with its property lines ahead of its EXTINF line: Clear gets the mpd
        // type, Protected the clearkey type and the key set, Token the mpd type and the header.
        const QString playlist = "#EXTM3U\n"
                                 "#KODIPROP:inputstream.adaptive.manifest_type=mpd\n"
                                 "#EXTINF:-1 group-title=\"DASH\",Clear\n" +
                                 m_server->url("web/manifest.mpd").toString() +
                                 "\n"
                                 "#KODIPROP:inputstream.adaptive.license_type=clearkey\n"
                                 "#KODIPROP:inputstream.adaptive.license_key=" +
                                 keySet() +
                                 "\n"
                                 "#EXTINF:-1 group-title=\"DASH\",Protected\n" +
                                 m_server->url("cenc/manifest.mpd").toString() +
                                 "\n"
                                 "#KODIPROP:inputstream.adaptive.manifest_type=mpd\n"
                                 "#KODIPROP:inputstream.adaptive.stream_headers=X-Token=t0k3n\n"
                                 "#EXTINF:-1 group-title=\"DASH\",Token\n" +
                                 m_tokenServer->url("clear/manifest.mpd").toString() + "\n";

        m_app = std::make_unique<AppStartup>();
        QVERIFY(m_app->start());
        m_window = m_app->window();
        m_driver.setWindow(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // Source creation is awaited in place; a source without an id fails the setup.
        QVERIFY(blockingWait(M3USourceService::createSource("DASH TV", M3USourceType::textContent, playlist,
                                                            std::nullopt, std::nullopt, std::nullopt))
                    .id());
        // Reload lets the home screen list the new source, whose first name row is then clicked.
        QMetaObject::invokeMethod(m_window->findChild<QObject*>("homeController"), "reload");
        QTRY_VERIFY(!m_driver.visibleItems("sourceName").isEmpty());
        QVERIFY(m_driver.click(m_driver.visibleItems("sourceName").value(0)));
        QTRY_VERIFY_WITH_TIMEOUT(item("playerPage"), 20000);
        // The channel browser opens by itself once the source is chosen, which the first
        // pickChannel relies on.
        QTRY_VERIFY(browser() && browser()->property("opened").toBool());
    }

    void cleanupTestCase() {
        // Torn down in the reverse of setup order, the app before the servers it reads from.
        m_app.reset();
        m_server.reset();
        m_tokenServer.reset();
        m_env.reset();
    }

    void clearDashWithVolumeSeekAndQualities() {
        STEP(pickChannel("Clear"));
        STEP(waitForFirstFrame("Clear"));

        // Volume: a key step reaches the page's video element, and back.
        QTRY_VERIFY(playing()->isInitialized());
        // Down lowers volume one step, from 1.0 to the 0.95 the page must report within 0.001.
        press(Qt::Key_Down);
        // The page answers through the web engine's process, slow on a loaded machine.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(pageVideo("volume").toDouble() - 0.95) < 0.001, kStartMs);
        press(Qt::Key_Up);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(pageVideo("volume").toDouble() - 1.0) < 0.001, kStartMs);

        // Quality menu: Auto and both heights; a pick reaches the page.
        QTRY_COMPARE_WITH_TIMEOUT(playing()->availableTracks().video.size(), 2, kStartMs);
        STEP(showBars());
        QVERIFY(m_driver.click(item("videoTrackButton")));
        // Refilled on each try; the check mark prefix on the current row is stripped, and three
        // rows mean Auto plus 240p and 120p.
        QStringList titles;
        QTRY_VERIFY([&] {
            titles.clear();
            for (QQuickItem* r : m_driver.visibleItems("trackRow"))
                titles << r->property("title").toString().remove(QStringLiteral("\u2713 "));
            return titles.contains("240p") && titles.contains("120p") && titles.size() == 3;
        }());
        // Matched by ending, since the row text may carry the check mark prefix.
        QQuickItem* small = nullptr;
        for (QQuickItem* r : m_driver.visibleItems("trackRow"))
            if (r->property("title").toString().endsWith("120p"))
                small = r;
        QVERIFY(m_driver.click(small));
        // The controller's id for the 120-pixel track is what currentTracks must report after the
        // pick.
        int smallId = -1;
        for (const Track& t : playing()->availableTracks().video)
            if (t.height == 120)
                smallId = t.id;
        QTRY_COMPARE_WITH_TIMEOUT(playing()->currentTracks().videoId, std::optional<int>(smallId), 10000);
        QTRY_VERIFY(m_driver.visibleItems("trackRow").isEmpty());
        // A manual pick must also turn the page player's adaptive switching off, read back as the
        // text false.
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate(webView(), QStringLiteral("String(player.getConfiguration().abr.enabled)")).toString(),
            QStringLiteral("false"), 10000);

        // Seek: a press on the timeline, then the skip buttons.
        QTRY_VERIFY_WITH_TIMEOUT(playing()->timelineInfo().seekableEnd > 6, kStartMs);
        // Seeks are judged by where the page seeked to, not by a playhead that a loaded machine
        // samples late.
        evaluate(webView(),
                 QStringLiteral("(function () { const v = document.getElementById('video');"
                                " window.__seekTo = -1; v.addEventListener('seeking', function () {"
                                " window.__seekTo = v.currentTime; }); return true; })()"));
        // Reads the position the seeking listener recorded, -1 before any seek since it was
        // installed.
        const auto lastSeek = [this] {
            return evaluate(webView(), QStringLiteral("window.__seekTo")).toDouble();
        };
        STEP(showBars());
        // A click at a quarter of the bar's width asks for a quarter of the seekable range; with a
        // seekableEnd of 8 seconds that is 2, within 1 second.
        QQuickItem* bar = item("seekTimeline");
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier,
                          bar->mapToScene(QPointF(bar->width() * 0.25, bar->height() / 2)).toPoint());
        QTRY_VERIFY(qAbs(lastSeek() - 0.25 * playing()->timelineInfo().seekableEnd) < 1.0);
        STEP(showBars());
        QVERIFY(m_driver.click(item("skipBackwardButton")));
        // Skip back from about a quarter in must land at the start, within half a second.
        QTRY_VERIFY(qAbs(lastSeek()) < 0.5);
        STEP(showBars());
        QVERIFY(m_driver.click(item("skipForwardButton")));
        // Skip forward must land within 1.5 seconds of the seekable end.
        QTRY_VERIFY(lastSeek() > playing()->timelineInfo().seekableEnd - 1.5);

        // A pointer move over the web view brings the hidden bars back.
        QQuickItem* video = item("videoPlayerWithControls");
        // The pointer is parked over the middle until the bars hide, then moved 7 pixels so the
        // web view sees fresh motion.
        const QPoint middle = video->mapToScene(QPointF(video->width() / 2, video->height() / 2)).toPoint();
        QTest::mouseMove(m_window, middle);
        QTRY_VERIFY_WITH_TIMEOUT(!isShown("bottomBar"), 10000);
        QTest::mouseMove(m_window, middle + QPoint(7, 0));
        QTRY_VERIFY(isShown("bottomBar"));
    }

    // Keys from the #KODIPROP lines: the web view decrypts and shows the video.
    void clearKeyDashFromKodiProperties() {
        STEP(pickChannel("Protected"));
        STEP(waitForFirstFrame("Protected"));
        // Requests under /cenc/v_ show the protected video segments came from the local server.
        QVERIFY(m_server->requestCount("/cenc/v_") > 0);
        // A width of 320 means the page's video has a decoded frame size, not just fetched data.
        QTRY_VERIFY(pageVideo("videoWidth").toInt() == 320);
    }

    // The source answers only with the token that the playlist gives.
    void tokenHeaderDash() {
        STEP(pickChannel("Token"));
        STEP(waitForFirstFrame("Token"));
        QVERIFY(m_tokenServer->requestCount("/clear/v_") > 0);
        // Every request the token server saw, manifest and segments alike, must carry the header.
        for (const MediaHttpServer::Request& r : m_tokenServer->requests())
            QCOMPARE(r.header("X-Token"), QByteArray("t0k3n"));
        QTRY_VERIFY(pageVideo("videoWidth").toInt() == 320);
    }
};

int main(int argc, char* argv[]) {
    // The graphics API is chosen before the application and any window exist.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    // Web engine process setup happens before QGuiApplication is built.
    WebViewPlatform::prepareProcess();
    QGuiApplication app(argc, argv);
    TestDashWindow test;
    // qExec runs the private slots in declaration order, so channels play Clear, then Protected,
    // then Token.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_dash_window.moc"
