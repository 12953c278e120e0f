/*
 * Drives the real application window against a loopback HTTP server to check that guide data
 * reaches the channel browser. initTestCase freezes the guide clock ten minutes before local
 * midnight, builds XMLTV bodies stamped at UTC-05:00, and serves playlists and guides from one
 * handler. It then starts AppStartup and creates four sources, each of which gets its guide a
 * different way. Each test opens a source by clicking its card and waits for rows or log lines.
 * Most tests end with leavePlayer, but the schedule test reuses the browser left open by the test
 * before it, so the tests depend on their declared order. They also share the window and the saved
 * settings.
 */
#include "app_startup.h"
#include "guide/guide_clock.h"
#include "playlist/blocking_wait.h"
#include "playlist/m3u_source_service.h"
#include "shell/settings_service.h"
#include "support/loopback_http_server.h"
#include "support/media_fixtures.h"
#include "support/media_http_server.h"
#include "support/quick_window_driver.h"
#include "support/test_environment.h"
#include "vlc/vlc_core.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <zlib.h>

namespace {

// The guide is shown in local time: run in a zone with a half-hour offset
// while the guide files speak another one.
const bool kZoneSet = [] {
    // This runs at static initialization, before main creates the application, so every local-time
    // conversion in the test and in the app uses Kolkata's UTC+05:30. tzset makes the C library
    // reread TZ.
    qputenv("TZ", "Asia/Kolkata");
    tzset();
    return true;
}();

// Window bits of 15 + 16 ask zlib for a gzip header and trailer instead of the zlib wrapper. The
// buffer is deflateBound's worst case plus some slack, so a single Z_FINISH call can write
// everything; the array is then cut to total_out.
QByteArray gzip(const QByteArray& data) {
    z_stream s{};
    deflateInit2(&s, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&s, uLong(data.size()))) + 32, Qt::Uninitialized);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(int(s.total_out));
    deflateEnd(&s);
    return out;
}

struct Show {
    QString channel;
    QString title;
    // Local wall-clock time, built with at(); xmltv converts it to the file's offset.
    QDateTime start; // local
    QDateTime end;
};

// XMLTV with its times written at UTC-05:00, whatever the local zone.
QByteArray xmltv(const QList<QPair<QString, QString>>& channels, const QList<Show>& shows) {
    // Example: at(0, 23) in Kolkata is 17:30 UTC, which is 12:30 at -05:00, so the stamp ends in
    // 123000 -0500. The guide has to convert it back to show 23:00.
    const auto stamp = [](const QDateTime& t) {
        return t.toOffsetFromUtc(-5 * 3600).toString(QStringLiteral("yyyyMMddHHmmss")) +
               QStringLiteral(" -0500");
    };
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n");
    // Channels are declared by id and display name, and programmes refer to the id.
    for (const auto& [id, name] : channels)
        xml += QStringLiteral("<channel id=\"%1\"><display-name>%2</display-name></channel>\n").arg(id, name);
    for (const Show& s : shows)
        xml += QStringLiteral("<programme start=\"%1\" stop=\"%2\" channel=\"%3\"><title>%4</title>"
                              "<desc>About %4</desc></programme>\n")
                   .arg(stamp(s.start), stamp(s.end), s.channel, s.title);
    return (xml + QStringLiteral("</tv>\n")).toUtf8();
}

} // namespace

// The guide in the real window: a loopback server serves the playlists and
// guides (plain, a gzip file, gzip content-encoding, missing, garbage); the
// guide clock stands ten minutes before local midnight.
class TestGuideWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<AppStartup> m_app;
    QQuickWindow* m_window = nullptr;
    QuickWindowDriver m_driver;
    QTemporaryDir m_media;
    std::unique_ptr<MediaHttpServer> m_mediaServer;
    std::unique_ptr<LoopbackHttpServer> m_server;
    QHash<QByteArray, LoopbackHttpServer::Response> m_routes;
    QDateTime m_midnight; // the local midnight that starts "tomorrow"
    bool m_wiggle = false;

    // m_midnight is tomorrow at 00:00, so dayOffset 0 is today and 1 is tomorrow. For example,
    // at(0, 23) is today at 23:00 and at(1, 0, 30) is tomorrow at 00:30.
    QDateTime at(int dayOffset, int hour, int minute = 0) const {
        return QDateTime(m_midnight.date().addDays(dayOffset - 1), QTime(hour, minute), Qt::LocalTime);
    }

    // Addresses depend on the port the loopback server took, so they are built on each use.
    QString url(const char* path) const { return m_server->url(QString::fromLatin1(path)).toString(); }

    // All three channels use the same HLS stream. Only Alpha carries a tvg-id, so Bravo and
    // Charlie can be matched only by name. An empty headerGuide leaves the url-tvg attribute out.
    QString playlist(const QString& headerGuide) const {
        const QString header =
            headerGuide.isEmpty() ? QStringLiteral("#EXTM3U\n") : "#EXTM3U url-tvg=\"" + headerGuide + "\"\n";
        const QString stream = m_mediaServer->url("hls/index.m3u8").toString();
        return header + "#EXTINF:-1 tvg-id=\"alpha.id\" group-title=\"News\",Alpha\n" + stream + "\n" +
               "#EXTINF:-1 group-title=\"News\",Bravo\n" + stream + "\n" +
               "#EXTINF:-1 group-title=\"Sport\",Charlie\n" + stream + "\n";
    }

    QObject* browser() const { return m_driver.popup("channelBrowser"); }
    // Null while no player page is shown.
    QObject* pageController() const {
        QQuickItem* page = m_driver.item("playerPage");
        return page ? page->findChild<QObject*>("playerPageController") : nullptr;
    }

    // Only visible rows are searched, and the first one whose name property matches is returned.
    QQuickItem* rowNamed(const QString& name) const {
        for (QQuickItem* row : m_driver.visibleItems("channelRow"))
            if (row->property("name").toString() == name)
                return row;
        return nullptr;
    }
    QString programmeOf(const QString& name) const {
        QQuickItem* row = rowNamed(name);
        // The sentinel keeps a missing row apart from a row with no programme, which gives an
        // empty string.
        return row ? row->property("programmeTitle").toString() : QStringLiteral("<no row>");
    }
    // Breadth-first search over child items, starting with the root itself; returns the first item
    // whose objectName matches, or null.
    QQuickItem* childNamed(QQuickItem* root, const QString& name) const {
        QList<QQuickItem*> pending{root};
        while (!pending.isEmpty()) {
            QQuickItem* i = pending.takeFirst();
            if (i->objectName() == name)
                return i;
            pending += i->childItems();
        }
        return nullptr;
    }

    void openSource(const QString& name) {
        // Reloading the home controller makes sources created since the last load show up as
        // cards.
        QMetaObject::invokeMethod(m_window->findChild<QObject*>("homeController"), "reload");
        QQuickItem* card = nullptr;
        // QTRY_VERIFY repeats the assignment on each poll until a visible card with this name
        // exists.
        QTRY_VERIFY(card = [&]() -> QQuickItem* {
            for (QQuickItem* i : m_driver.visibleItems("sourceName"))
                if (i->property("text").toString() == name)
                    return i;
            return nullptr;
        }());
        QVERIFY(m_driver.click(card));
        // The browser is given a longer wait than the default to open after the click.
        QTRY_VERIFY_WITH_TIMEOUT(browser() && browser()->property("opened").toBool(), 20000);
    }

    void leavePlayer() {
        QQuickItem* view = m_driver.item("videoPlayerWithControls");
        // The pointer alternates between 7 pixels left and 7 pixels right of the centre, so each
        // call moves it to a point different from the last one.
        m_wiggle = !m_wiggle;
        if (browser()->property("opened").toBool()) {
            // A click near the right edge, at height 360, closes the open channel browser before
            // the player controls are used.
            QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(m_window->width() - 100, 360));
            QTRY_VERIFY(!browser()->property("visible").toBool());
        }
        QTest::mouseMove(
            m_window,
            view->mapToScene(QPointF(view->width() / 2 + (m_wiggle ? 7 : -7), view->height() / 2)).toPoint());
        // The close button is clicked only once the top bar is visible with a nonzero opacity.
        QTRY_VERIFY(m_driver.item("topBar")->isVisible() && m_driver.item("topBar")->opacity() > 0);
        QVERIFY(m_driver.click(m_driver.item("closeButton")));
        // Leaving is complete once the player page is gone and the source cards are visible again,
        // which is the state openSource starts from.
        QTRY_VERIFY(!m_driver.item("playerPage"));
        QTRY_VERIFY(!m_driver.visibleItems("sourceName").isEmpty());
    }

    static void failOnQmlWarnings() {
        // Any warning that begins with a qrc or file QML path and a line number fails the running
        // test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(qrc|file):\\S*\\.qml:\\d+")));
    }

private Q_SLOTS:
    void init() {
        // Registered again for each test function; initTestCase registers it for the setup as
        // well.
        failOnQmlWarnings();
        // Only the settings dialog's case sets a global guide.
        if (m_app)
            SettingsService::setGlobalEPGUrl(std::nullopt);
    }

    void initTestCase() {
        QVERIFY(kZoneSet);
        failOnQmlWarnings();
        m_env = std::make_unique<TestEnvironment>();
        QVERIFY(m_media.isValid());
        const QString error = MediaFixtures::makeHls(m_media.filePath("hls"), 30);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_mediaServer = std::make_unique<MediaHttpServer>(m_media.path());
        QVERIFY(m_mediaServer->start());

        // The guide clock is frozen ten minutes before tomorrow's local midnight, at 23:50 today.
        // Midnight Movie, from 23:00 to 01:00, is therefore on air with 50 of its 120 minutes
        // gone.
        m_midnight = QDateTime(QDate::currentDate().addDays(1), QTime(0, 0), Qt::LocalTime);
        const QDateTime now = m_midnight.addSecs(-10 * 60);
        GuideClock::setForTesting([now] { return now; });

        // golf.id is named Golf Guide, which no playlist channel is called, so it matches Charlie
        // only once an alias links the two.
        const QList<QPair<QString, QString>> channels{
            {"alpha.id", "Alpha"}, {"b2", "Bravo"}, {"golf.id", "Golf Guide"}};
        // Bravo Live sits on id b2, named Bravo, which the playlist's Bravo can reach only by
        // display name.
        const QByteArray plain = xmltv(channels, {{"alpha.id", "Evening News", at(0, 21), at(0, 23)},
                                                  {"alpha.id", "Midnight Movie", at(0, 23), at(1, 1)},
                                                  {"alpha.id", "Early Show", at(1, 1), at(1, 3)},
                                                  {"alpha.id", "Morning Show", at(1, 6), at(1, 8)},
                                                  {"b2", "Bravo Live", at(0, 23, 30), at(1, 0, 30)},
                                                  {"golf.id", "Golf Tonight", at(0, 23), at(1, 0, 15)}});
        // Each of the other guides holds one programme with its own title, so a row's title shows
        // which guide it came from.
        const QByteArray zipped = xmltv(channels, {{"alpha.id", "Zipped Alpha", at(0, 22), at(1, 2)}});
        const QByteArray encoded = xmltv(channels, {{"b2", "Encoded Bravo", at(0, 22), at(1, 2)}});
        const QByteArray global = xmltv(channels, {{"alpha.id", "Global Alpha", at(0, 22), at(1, 2)}});
        // /garbage.xml is cut off mid-attribute, and /missing.xml has no route, so it falls
        // through to the 404 answer.
        m_routes = {
            {"/guide.xml", {200, {{"Content-Type", "application/xml"}}, plain}},
            {"/guide.xml.gz", {200, {{"Content-Type", "application/gzip"}}, gzip(zipped)}},
            {"/encoded.xml",
             {200, {{"Content-Type", "application/xml"}, {"Content-Encoding", "gzip"}}, gzip(encoded)}},
            {"/global.xml", {200, {{"Content-Type", "application/xml"}}, global}},
            {"/garbage.xml", {200, {{"Content-Type", "application/xml"}}, "<tv><programme start=\"oops"}},
        };
        // Playlists are answered in the handler itself because their guide addresses include the
        // server's own URL.
        m_server = std::make_unique<LoopbackHttpServer>([this](const LoopbackHttpServer::Request& r) {
            if (r.target == "/plain.m3u")
                return LoopbackHttpServer::Response{200, {}, playlist(url("/guide.xml")).toUtf8()};
            if (r.target == "/packed.m3u")
                return LoopbackHttpServer::Response{200, {}, playlist(url("/guide.xml.gz")).toUtf8()};
            if (r.target == "/bare.m3u")
                return LoopbackHttpServer::Response{200, {}, playlist({}).toUtf8()};
            if (r.target == "/broken.m3u")
                return LoopbackHttpServer::Response{200, {}, playlist(url("/missing.xml")).toUtf8()};
            return m_routes.value(r.target, LoopbackHttpServer::Response{404, {}, "not found"});
        });

        // VLC's dummy audio output lets playback run without a sound device.
        VlcCore::setExtraArguments({QByteArrayLiteral("--aout=dummy")});
        m_app = std::make_unique<AppStartup>();
        QVERIFY(m_app->start());
        m_window = m_app->window();
        m_driver.setWindow(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));

        // blockingWait holds up the setup until each source has been created; the epg argument is
        // the source's own guide address.
        const auto create = [](const QString& name, const QString& address, std::optional<QString> epg) {
            blockingWait(M3USourceService::createSource(name, M3USourceType::onlineUrl, address, std::nullopt,
                                                        std::move(epg), std::nullopt));
        };
        // Plain Guide has only a header guide. Packed Guide has a gzip file in its header plus a
        // gzip-encoded source guide, No Guide has neither, and Broken Guide has a 404 header guide
        // plus a garbage source guide.
        create("Plain Guide", url("/plain.m3u"), std::nullopt);
        create("Packed Guide", url("/packed.m3u"), url("/encoded.xml"));
        create("No Guide", url("/bare.m3u"), std::nullopt);
        create("Broken Guide", url("/broken.m3u"), url("/garbage.xml"));
    }

    void cleanupTestCase() {
        // The app is released first, while the clock override and both servers are still in place.
        m_app.reset();
        GuideClock::setForTesting({});
        m_server.reset();
        m_mediaServer.reset();
        m_env.reset();
    }

    // Rows fill in when the guide arrives: the programme on air, its
    // progress, and a schedule button only where there is a programme.
    void rowsShowTheProgrammeOnAir() {
        openSource("Plain Guide");
        // Alpha matches through tvg-id alpha.id; the long wait covers loading the playlist and
        // fetching the guide.
        QTRY_COMPARE_WITH_TIMEOUT(programmeOf("Alpha"), QStringLiteral("Midnight Movie"), 20000);
        QCOMPARE(programmeOf("Bravo"), QStringLiteral("Bravo Live")); // by name
        QCOMPARE(programmeOf("Charlie"), QString());
        // 50 of 120 minutes.
        QCOMPARE(rowNamed("Alpha")->property("programmeProgress").toInt(), 42);
        QVERIFY(childNamed(rowNamed("Alpha"), "programmeProgress")->isVisible());
        QVERIFY(childNamed(rowNamed("Alpha"), "scheduleButton")->isVisible());
        QVERIFY(!childNamed(rowNamed("Charlie"), "scheduleButton")->isVisible());
        QVERIFY(!childNamed(rowNamed("Charlie"), "programmeTitle")->isVisible());
        // Two of the three playlist channels matched, and 2 / 3 is 66.7%; Charlie has no guide
        // channel yet.
        QVERIFY(m_env->logText().contains("EPG Provider: Matched 2/3 channels (66.7%)"));
    }

    // Today's tab first, the programme running past midnight listed and
    // highlighted on both days, times in local time.
    void scheduleListsTheDayAcrossMidnight() {
        // Uses the browser the previous test left open, so this test has to run after it.
        QVERIFY(m_driver.click(childNamed(rowNamed("Alpha"), "scheduleButton")));
        QQuickItem* panel = nullptr;
        QTRY_VERIFY(panel = m_driver.item("channelSchedulePanel"));
        QCOMPARE(m_driver.item("scheduleChannelName")->property("text").toString(), QStringLiteral("Alpha"));
        // The browser widens from 501 to 851 while the schedule panel is shown, and returns to 501
        // when the panel closes.
        QTRY_COMPARE(browser()->property("width").toInt(), 851);

        // Tab labels in left-to-right order, with the selected one marked by an asterisk.
        const auto tabs = [&] {
            QStringList labels;
            QList<QQuickItem*> shown = m_driver.items("dateTab");
            std::sort(shown.begin(), shown.end(),
                      [](QQuickItem* a, QQuickItem* b) { return a->x() < b->x(); });
            for (QQuickItem* t : shown)
                labels << t->property("label").toString() + (t->property("selected").toBool() ? "*" : "");
            return labels;
        };
        // Programme rows from top to bottom, each as its time range, title and a live marker.
        const auto rows = [&] {
            QStringList shown;
            QList<QQuickItem*> made = m_driver.items("programmeRow");
            std::sort(made.begin(), made.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
            for (QQuickItem* r : made)
                shown << r->property("timeRange").toString() + " " + r->property("title").toString() +
                             (r->property("live").toBool() ? " (live)" : "");
            return shown;
        };
        QTRY_COMPARE(tabs(), (QStringList{"Today*", "Tomorrow"}));
        // 21:00 and 23:00 are the local values of stamps written at -05:00, and the programme
        // ending at 01:00 tomorrow is still listed under today.
        QTRY_COMPARE(rows(),
                     (QStringList{"21:00 - 23:00 Evening News", "23:00 - 01:00 Midnight Movie (live)"}));

        QQuickItem* tomorrow = nullptr;
        for (QQuickItem* t : m_driver.items("dateTab"))
            if (t->property("label").toString() == QLatin1String("Tomorrow"))
                tomorrow = t;
        QVERIFY(m_driver.click(tomorrow));
        QTRY_COMPARE(tabs(), (QStringList{"Today", "Tomorrow*"}));
        // Midnight Movie appears again on tomorrow's tab and is still live, since it runs past
        // 00:00.
        QTRY_COMPARE(rows(), (QStringList{"23:00 - 01:00 Midnight Movie (live)", "01:00 - 03:00 Early Show",
                                          "06:00 - 08:00 Morning Show"}));

        // The row's button closes the schedule it opened.
        QVERIFY(m_driver.click(childNamed(rowNamed("Alpha"), "scheduleButton")));
        QTRY_VERIFY(!m_driver.item("channelSchedulePanel"));
        QTRY_COMPARE(browser()->property("width").toInt(), 501);
        leavePlayer();
    }

    // A gzip file from the playlist header and a gzip-encoded body from the
    // source: both guides load, each giving the channel it has.
    void compressedGuidesFromHeaderAndSource() {
        openSource("Packed Guide");
        // Alpha's programme comes from the gzip file named in the playlist header, and Bravo's
        // from the source guide sent with Content-Encoding gzip. Each guide holds only one of the
        // two.
        QTRY_COMPARE_WITH_TIMEOUT(programmeOf("Alpha"), QStringLiteral("Zipped Alpha"), 20000);
        QCOMPARE(programmeOf("Bravo"), QStringLiteral("Encoded Bravo"));
        QVERIFY(m_env->logText().contains("EPG Provider: Successfully loaded 2/2 EPG sources"));
        leavePlayer();
    }

    // The settings dialog's global guide is loaded, with its user agent and
    // headers, for a source that has no guide of its own.
    void globalGuideFromTheSettingsDialog() {
        QVERIFY(m_driver.click(m_driver.item("settingsButton")));
        QTRY_VERIFY(m_driver.item("globalEPGSection"));
        // The dialog opens on its first section, which holds the global guide fields.
        QCOMPARE(m_driver.popup("settingsDialog")->property("selectedIndex").toInt(), 0);
        QVERIFY(m_driver.click(m_driver.item("globalEpgUrlField")));
        m_driver.typeText(url("/global.xml"));
        QVERIFY(m_driver.click(m_driver.item("globalEpgUserAgentField")));
        m_driver.typeText("GuideAgent/2");
        // The multi-line headers are set directly rather than typed; the repeated name keeps its
        // later value, k2.
        m_driver.item("globalEpgHeadersField")->setProperty("text", "X-Guide-Key: k1\nX-Guide-Key: k2");
        QVERIFY(m_driver.click(m_driver.item("globalEpgSave")));
        QTRY_COMPARE(m_driver.item("globalEpgSuccess")->property("text").toString(),
                     QStringLiteral("Settings saved successfully"));
        QCOMPARE(SettingsService::getGlobalEPGHeaders().value("X-Guide-Key"), QStringLiteral("k2"));
        QVERIFY(m_driver.click(m_driver.item("settingsCloseButton")));
        QTRY_VERIFY(!m_driver.popup("settingsDialog")->property("visible").toBool());

        openSource("No Guide");
        QTRY_COMPARE_WITH_TIMEOUT(programmeOf("Alpha"), QStringLiteral("Global Alpha"), 20000);
        // The loopback server records its requests, and one fetch of /global.xml has to carry the
        // typed user agent and the later header value.
        bool sent = false;
        for (const LoopbackHttpServer::Request& r : m_server->requests())
            sent |= r.target == "/global.xml" && r.value("User-Agent") == "GuideAgent/2" &&
                    r.value("X-Guide-Key") == "k2";
        QVERIFY(sent);
        leavePlayer();
    }

    // An alias added on the matching page makes the next load match the
    // channel that did not match before.
    void customAliasChangesTheNextMatch() {
        QVERIFY(m_driver.click(m_driver.item("epgMatchingButton")));
        QTRY_VERIFY(m_driver.item("addMappingButton"));
        // The page slides in; click once it stands still.
        QTRY_VERIFY(!m_driver.item("pageStack")->property("busy").toBool());
        QVERIFY(m_driver.click(m_driver.item("addMappingButton")));
        QTRY_VERIFY(m_driver.popup("addEditMappingDialog")->property("opened").toBool());
        QVERIFY(m_driver.click(m_driver.item("mappingEpgNameField")));
        m_driver.typeText("Golf Guide");
        // The comma splits the text into two aliases, Charlie and Golf HD, for the guide channel
        // named Golf Guide.
        m_driver.item("mappingNamesField")->setProperty("text", "Charlie, Golf HD");
        QVERIFY(m_driver.click(m_driver.item("mappingSubmit")));
        QTRY_VERIFY(!m_driver.popup("addEditMappingDialog")->property("visible").toBool());
        // The heading counts the custom entries, which is one after this add.
        QTRY_COMPARE(m_driver.item("customMappingsHeading")->property("text").toString(),
                     QStringLiteral("Custom Mappings (1)"));
        QCOMPARE(SettingsService::getCustomEPGMapping().value("Golf Guide"),
                 (QStringList{"Charlie", "Golf HD"}));
        QVERIFY(m_driver.click(m_driver.item("backButton")));
        QTRY_VERIFY(!m_driver.item("epgMatchingPage"));

        openSource("Plain Guide");
        // Charlie now matches golf.id through the alias, and Golf Tonight, from 23:00 to 00:15, is
        // on air at 23:50. Alpha keeps its tvg-id match.
        QTRY_COMPARE_WITH_TIMEOUT(programmeOf("Charlie"), QStringLiteral("Golf Tonight"), 20000);
        QCOMPARE(programmeOf("Alpha"), QStringLiteral("Midnight Movie"));
        leavePlayer();
    }

    // A guide server answering 404 and one answering garbage: errors in the
    // log, no programmes, and the channels still play.
    void failingGuidesLeaveTheChannelsPlaying() {
        openSource("Broken Guide");
        // Both guides fail: the header guide /missing.xml answers 404, and the source guide
        // /garbage.xml is cut off mid-element.
        QTRY_VERIFY_WITH_TIMEOUT(m_env->logText().contains("EPG Provider: All EPG sources failed"), 20000);
        const QByteArray log = m_env->logText();
        // The log numbers the guide sources from 1.
        QVERIFY(log.contains("EPG Provider: Failed to load EPG source 1"));
        QVERIFY(log.contains("EPG Provider: Failed to load EPG source 2"));
        QVERIFY(rowNamed("Alpha"));
        QCOMPARE(programmeOf("Alpha"), QString());
        QVERIFY(!childNamed(rowNamed("Alpha"), "scheduleButton")->isVisible());

        // Clicking a row that has no programme still starts playback: the player page takes the
        // channel name, the loading overlay goes away and the window title names the channel.
        QVERIFY(m_driver.click(rowNamed("Alpha")));
        QTRY_COMPARE_WITH_TIMEOUT(pageController()->property("channelName").toString(),
                                  QStringLiteral("Alpha"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_driver.item("playerLoadingOverlay")->isVisible(), 20000);
        QTRY_COMPARE(m_window->title(), QStringLiteral("[Alpha] - Quorvel Player"));
    }
};

QTEST_MAIN(TestGuideWindow)
#include "tst_guide_window.moc"
