/*
 * Exercises the guide provider end to end: a loopback HTTP server serves small XMLTV documents,
 * the guide clock is pinned to a fixed noon, and each test calls loadEPG and then checks the
 * loaded state, the changed signal, the requests the server saw and the programme lookups. init
 * rebuilds the test environment and reinitialises logging and settings before every test, so
 * settings such as the global guide address do not leak from one test to the next. The guide()
 * helper gives one channel a programme spanning the pinned time and another on the next day, which
 * the date and current-programme checks rely on.
 */
#include "guide/epg_provider.h"
#include "guide/guide_clock.h"
#include "playlist/blocking_wait.h"
#include "shell/logger_service.h"
#include "shell/settings_service.h"
#include "support/loopback_http_server.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// Fixed current time at noon UTC on 10 March; the first programme from guide() runs from 11:00 to
// 13:00 that day, so it is the current one.
const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

// Builds an XMLTV body in which %1 is the title, %2 the channel id and %3 its display name; the
// second programme falls on the next day and its title gets the suffix " again".
QByteArray guide(const QString& title, const QString& channelId = QStringLiteral("one"),
                 const QString& displayName = QStringLiteral("One")) {
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<tv>
  <channel id="%2"><display-name>%3</display-name></channel>
  <programme channel="%2" start="20260310110000 +0000" stop="20260310130000 +0000"><title>%1</title></programme>
  <programme channel="%2" start="20260311080000 +0000" stop="20260311090000 +0000"><title>%1 again</title></programme>
</tv>
)")
        .arg(title, channelId, displayName)
        .toUtf8();
}

// Playlist channel whose name is matched against the guide's display name; the URL points at a
// loopback port and is never fetched in these tests.
M3UChannel channel(const QString& name) {
    M3UChannel c;
    c.name = name;
    c.url = QStringLiteral("http://127.0.0.1:9/") + name;
    return c;
}

} // namespace

// The provider against a loopback guide server and the real guide library.
class TestEPGProvider : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<LoopbackHttpServer> m_server;

    // Absolute URL of a path on the loopback server; valid only after initTestCase has created the
    // server.
    QString url(const char* path) const { return m_server->url(QString::fromLatin1(path)).toString(); }
    // Text-content playlist source that carries an optional guide address and its own user agent,
    // which then shows up in the server's request log.
    M3USource source(std::optional<QString> epgUrl, qint64 id = 1) const {
        M3USource::Options options;
        options.id = id;
        options.epgUrl = std::move(epgUrl);
        options.userAgent = QStringLiteral("SourceAgent/1");
        return M3USource(QStringLiteral("Test source"), M3USourceType::textContent, QStringLiteral("#EXTM3U"),
                         options);
    }

private Q_SLOTS:
    void initTestCase() {
        // Pins the process time zone to UTC so local-time conversions in the provider agree with
        // the expected QDateTime values.
        qputenv("TZ", "UTC");
        tzset();
        // The clock returns the fixed instant as local time; cleanupTestCase clears the override.
        GuideClock::setForTesting([] { return kNow.toLocalTime(); });
        // The server lives for the whole test case, so requests() accumulates across tests, which
        // is why loadsEveryGuideInOrder checks only the last three entries.
        m_server = std::make_unique<LoopbackHttpServer>([](const LoopbackHttpServer::Request& r) {
            if (r.target == "/first.xml")
                return LoopbackHttpServer::Response{200, {}, guide(QStringLiteral("First"))};
            if (r.target == "/second.xml")
                return LoopbackHttpServer::Response{200, {}, guide(QStringLiteral("Second"))};
            if (r.target == "/other.xml")
                return LoopbackHttpServer::Response{200, {}, guide("Other", "zz", "Nothing Alike")};
            return LoopbackHttpServer::Response{404, {}, "missing"};
        });
    }

    void init() {
        m_env.reset(); // restores the environment it found, so it goes first
        m_env = std::make_unique<TestEnvironment>();
        LoggerService::initialize();
        SettingsService::initialize();
    }

    void cleanupTestCase() { GuideClock::setForTesting({}); }

    // Header guide, source guide, global guide, in that order and each with
    // its own request headers; the same address twice is loaded twice.
    void loadsEveryGuideInOrder() {
        // The global guide comes from settings and carries its own user agent, separate from the
        // source's.
        SettingsService::setGlobalEPGUrl(url("/second.xml"));
        SettingsService::setGlobalEPGUserAgent(QStringLiteral("GlobalAgent/1"));
        EPGProvider provider;
        QSignalSpy changed(&provider, &EPGProvider::changed);
        // The header guide and the source guide are the same address, so /first.xml is fetched
        // twice before /second.xml.
        blockingWait(provider.loadEPG(source(url("/first.xml")), {channel("One")}, url("/first.xml")));
        QVERIFY(provider.isLoaded() && !provider.isLoading());
        QCOMPARE(provider.epgDataList().size(), 3);
        QCOMPARE(changed.count(), 2); // start and end

        QStringList seen;
        for (const LoopbackHttpServer::Request& r : m_server->requests())
            seen << QString::fromLatin1(r.target + " " + r.value("User-Agent"));
        QCOMPARE(seen.mid(seen.size() - 3),
                 (QStringList{"/first.xml SourceAgent/1", "/first.xml SourceAgent/1",
                              "/second.xml GlobalAgent/1"}));

        // The first guide wins on every day it has programmes for.
        QCOMPARE(provider.getCurrentProgramme("One")->title(), QStringLiteral("First"));
        // Two days, the 10th and the 11th, each reported as local midnight.
        const QList<QDateTime> days = provider.getAvailableDates("One");
        QCOMPARE(days.size(), 2);
        QCOMPARE(days[1], QDateTime(QDate(2026, 3, 11), QTime(0, 0), Qt::LocalTime));
        const QList<EPGProgram> secondDay = provider.getProgrammesForDate("One", days[1]);
        QCOMPARE(secondDay.size(), 1);
        QCOMPARE(secondDay[0].title(), QStringLiteral("First again"));
        // Unknown and blank-only names find no programme.
        QVERIFY(!provider.getCurrentProgramme("Unknown"));
        QVERIFY(!provider.getCurrentProgramme("  "));
    }

    // Failures and empty matches leave no guide; with no address at all the
    // provider is idle at once.
    void failingGuidesEndWithoutAGuide_data() {
        QTest::addColumn<QString>("headerGuide");
        QTest::addColumn<QByteArray>("logged");
        // A 404 makes the only guide fail, while /other.xml loads but its channel "zz" matches no
        // playlist channel.
        QTest::newRow("404") << url("/missing.xml")
                             << QByteArray("EPG Provider: Failed to load EPG source 1");
        QTest::newRow("nothing matches")
            << url("/other.xml")
            << QByteArray("EPG Provider: No matched channels, skipping programme parsing");
    }
    void failingGuidesEndWithoutAGuide() {
        QFETCH(QString, headerGuide);
        QFETCH(QByteArray, logged);
        EPGProvider provider;
        // The source has no guide address, so the header guide is the only one tried.
        blockingWait(provider.loadEPG(source(std::nullopt), {channel("One")}, headerGuide));
        QVERIFY(!provider.isLoaded() && !provider.isLoading());
        QVERIFY(provider.epgDataList().isEmpty());
        QVERIFY(m_env->logText().contains(logged));
        QVERIFY(m_env->logText().contains("EPG Provider: All EPG sources failed"));
    }

    void noGuideAddressLeavesTheProviderIdle() {
        EPGProvider provider;
        // The first load succeeds so that the later load with no address has state to clear.
        blockingWait(provider.loadEPG(source(url("/first.xml")), {channel("One")}, std::nullopt));
        QVERIFY(provider.isLoaded());
        // The spy is attached after the first load, so the count covers only the second call,
        // which emits changed once.
        QSignalSpy changed(&provider, &EPGProvider::changed);
        blockingWait(provider.loadEPG(source(std::nullopt), {channel("One")}, std::nullopt));
        QVERIFY(!provider.isLoaded() && provider.epgDataList().isEmpty());
        QCOMPARE(changed.count(), 1);
        QVERIFY(!provider.getCurrentProgramme("One"));
    }

    // Cancelled during the download: the download ends, nothing is parsed,
    // and the provider stops loading at once.
    void cancellingStopsAfterTheDownload() {
        EPGProvider provider;
        // loadEPG reports loading before its first suspension; the task is awaited only after the
        // cancel.
        QCoro::Task<> load = provider.loadEPG(source(url("/first.xml")), {channel("One")}, std::nullopt);
        QVERIFY(provider.isLoading());
        provider.cancelEPGLoading();
        QVERIFY(!provider.isLoading());
        blockingWait(std::move(load));
        QVERIFY(!provider.isLoaded());
        QVERIFY(provider.epgDataList().isEmpty());
        // The absence of the parser's log line shows that parsing was skipped.
        QVERIFY(!m_env->logText().contains("Native EPG: Parsed"));
    }

    // A later load for another source takes over; the earlier one leaves
    // the new source's guides alone.
    void aNewerLoadTakesOver() {
        EPGProvider provider;
        // Both loads start before either is awaited, so the second one begins while the first is
        // still downloading.
        QCoro::Task<> first = provider.loadEPG(source(url("/first.xml"), 1), {channel("One")}, std::nullopt);
        QCoro::Task<> second =
            provider.loadEPG(source(url("/second.xml"), 2), {channel("One")}, std::nullopt);
        blockingWait(std::move(first));
        blockingWait(std::move(second));
        QCOMPARE(provider.epgDataList().size(), 1);
        QCOMPARE(provider.getCurrentProgramme("One")->title(), QStringLiteral("Second"));
    }
};

QTEST_GUILESS_MAIN(TestEPGProvider)
#include "tst_epg_provider.moc"
