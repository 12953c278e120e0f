#include "playback/player_factory.h"
#include "playback/track.h"
#include "playback/unavailable_player_controller.h"
#include "playlist/blocking_wait.h"
#include "shell/app_error.h"
#include "shell/logger_service.h"
#include "shell/settings_service.h"
#include "support/test_environment.h"

#include <QCoroTask>
#include <QFile>
#include <QTest>

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<HeaderMap>)

namespace {

using Engine = PlayerFactory::Engine;

struct Created {
    std::optional<Engine> engine;
    PlayerRequest request;
};

// Every engine registered as a recorder of what the factory hands it.
void registerRecorders(Created& created) {
    for (Engine engine : {Engine::mediaKit, Engine::vlc, Engine::webView})
        PlayerFactory::registerEngine(engine, [&created, engine](const PlayerRequest& request) {
            created = {engine, request};
            return std::make_unique<UnavailablePlayerController>(QStringLiteral("[Test]"),
                                                                 QStringLiteral("x"));
        });
}

void unregisterAll() {
    for (Engine engine : {Engine::mediaKit, Engine::vlc, Engine::webView})
        PlayerFactory::registerEngine(engine, {});
}

HeaderMap headers(std::initializer_list<std::pair<const char*, const char*>> entries) {
    HeaderMap map;
    for (const auto& [name, value] : entries)
        map.insert(QString::fromUtf8(name), QString::fromUtf8(value));
    return map;
}

M3UChannel channel(const QString& streamType, std::optional<QString> licenseType = std::nullopt,
                   std::optional<QString> licenseKey = std::nullopt,
                   std::optional<HeaderMap> entryHeaders = std::nullopt) {
    M3UChannel c;
    c.id = QStringLiteral("news.1");
    c.name = QStringLiteral("News");
    c.url = QStringLiteral("http://127.0.0.1:9/live/news.m3u8");
    c.streamType = streamType;
    c.licenseType = std::move(licenseType);
    c.licenseKey = std::move(licenseKey);
    c.headers = std::move(entryHeaders);
    return c;
}

M3USource source(std::optional<QString> userAgent = std::nullopt,
                 std::optional<HeaderMap> customHeaders = std::nullopt) {
    M3USource::Options options;
    options.userAgent = std::move(userAgent);
    options.customHeaders = std::move(customHeaders);
    return M3USource(QStringLiteral("Test"), M3USourceType::textContent, QStringLiteral("#EXTM3U"), options);
}

} // namespace

class TestPlayerFactory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { unregisterAll(); }

    void engineChoice_data() {
        QTest::addColumn<QString>("streamType");
        QTest::addColumn<std::optional<QString>>("licenseType");
        QTest::addColumn<std::optional<QString>>("licenseKey");
        QTest::addColumn<std::optional<QString>>("storedEngine");
        QTest::addColumn<int>("expected");

        const std::optional<QString> none;
        const auto some = [](const char* s) {
            return std::optional<QString>(QString::fromUtf8(s));
        };
        QTest::newRow("DASH in capitals") << "DASH" << none << none << none << int(Engine::webView);
        QTest::newRow("mpd, stored vlc ignored")
            << "mpd" << none << none << some("vlc") << int(Engine::webView);
        QTest::newRow("hls with a licence key")
            << "hls" << none << some("a:b") << none << int(Engine::webView);
        QTest::newRow("hls with an empty licence key")
            << "hls" << none << some("") << none << int(Engine::mediaKit);
        QTest::newRow("clearkey licence type, any case")
            << "hls" << some("org.W3.ClearKEY") << none << none << int(Engine::webView);
        QTest::newRow("other licence type")
            << "hls" << some("widevine") << none << none << int(Engine::mediaKit);
        QTest::newRow("hls, nothing stored") << "hls" << none << none << none << int(Engine::mediaKit);
        QTest::newRow("hls, stored vlc") << "hls" << none << none << some("vlc") << int(Engine::vlc);
        QTest::newRow("hls, stored VLC in capitals")
            << "hls" << none << none << some("VLC") << int(Engine::mediaKit);
        QTest::newRow("hls, stored other word")
            << "hls" << none << none << some("gstreamer") << int(Engine::mediaKit);
    }

    void engineChoice() {
        QFETCH(QString, streamType);
        QFETCH(std::optional<QString>, licenseType);
        QFETCH(std::optional<QString>, licenseKey);
        QFETCH(std::optional<QString>, storedEngine);
        QFETCH(int, expected);
        TestEnvironment env;
        SettingsService::initialize();
        if (storedEngine)
            SettingsService::setString(QStringLiteral("player_engine"), *storedEngine);
        Created created;
        registerRecorders(created);

        const M3UChannel route = channel(streamType, licenseType, licenseKey);
        const auto controller = PlayerFactory::createPlayer(route, source());

        QVERIFY(controller);
        QCOMPARE(int(*created.engine), expected);
        QCOMPARE(created.request.url, route.url);
        const bool web = expected == int(Engine::webView);
        QCOMPARE(PlayerFactory::canSwitchPlayerEngine(route), !web);
        QCOMPARE(created.request.licenseKey, web ? licenseKey : std::nullopt);
    }

    void headerMerge_data() {
        QTest::addColumn<std::optional<QString>>("globalUserAgent");
        QTest::addColumn<std::optional<QString>>("globalHeaders");
        QTest::addColumn<std::optional<QString>>("sourceUserAgent");
        QTest::addColumn<std::optional<HeaderMap>>("sourceHeaders");
        QTest::addColumn<std::optional<HeaderMap>>("entryHeaders");
        QTest::addColumn<std::optional<HeaderMap>>("expected");

        const std::optional<QString> none;
        const std::optional<HeaderMap> noMap;
        const auto some = [](const char* s) {
            return std::optional<QString>(QString::fromUtf8(s));
        };
        QTest::newRow("nothing anywhere: no map at all") << none << none << none << noMap << noMap << noMap;
        QTest::newRow("empty user agents count as absent")
            << some("") << none << some("") << noMap << noMap << noMap;
        QTest::newRow("the entry's user-agent wins over source and global")
            << some("A") << none << some("B") << noMap << std::optional(headers({{"user-agent", "C"}}))
            << std::optional(headers({{"user-agent", "C"}}));
        QTest::newRow("keys differing in case are separate entries")
            << none << none << some("B") << std::optional(headers({{"User-Agent", "X"}})) << noMap
            << std::optional(headers({{"user-agent", "B"}, {"User-Agent", "X"}}));
        QTest::newRow("four layers in order, later values in place")
            << some("G") << some("{\"X-A\": \"1\", \"X-B\": \"1\", \"Referer\": \"http://g/\"}") << none
            << std::optional(headers({{"X-B", "2"}})) << std::optional(headers({{"X-A", "3"}, {"x-b", "4"}}))
            << std::optional(headers({{"user-agent", "G"},
                                      {"X-A", "3"},
                                      {"X-B", "2"},
                                      {"Referer", "http://g/"},
                                      {"x-b", "4"}}));
        QTest::newRow("global header values of any JSON type become text")
            << none << some("{\"X-N\": 5, \"X-T\": true}") << none << noMap << noMap
            << std::optional(headers({{"X-N", "5"}, {"X-T", "true"}}));
    }

    void headerMerge() {
        QFETCH(std::optional<QString>, globalUserAgent);
        QFETCH(std::optional<QString>, globalHeaders);
        QFETCH(std::optional<QString>, sourceUserAgent);
        QFETCH(std::optional<HeaderMap>, sourceHeaders);
        QFETCH(std::optional<HeaderMap>, entryHeaders);
        QFETCH(std::optional<HeaderMap>, expected);
        TestEnvironment env;
        SettingsService::initialize();
        if (globalUserAgent)
            SettingsService::setString(QStringLiteral("global_user_agent"), *globalUserAgent);
        if (globalHeaders)
            SettingsService::setString(QStringLiteral("global_headers"), *globalHeaders);
        Created created;
        registerRecorders(created);

        // The same headers reach every engine.
        for (const QString& type : {QStringLiteral("hls"), QStringLiteral("mpd")}) {
            PlayerFactory::createPlayer(channel(type, std::nullopt, std::nullopt, entryHeaders),
                                        source(sourceUserAgent, sourceHeaders));
            QCOMPARE(created.request.headers.has_value(), expected.has_value());
            if (expected)
                QCOMPARE(created.request.headers->entries(), expected->entries());
        }
    }

    void logLinesMaskCredentials() {
        TestEnvironment env;
        LoggerService::initialize();
        SettingsService::initialize();
        Created created;
        registerRecorders(created);

        M3UChannel hls = channel(QStringLiteral("hls"), std::nullopt, std::nullopt,
                                 headers({{"user-agent", "C"}, {"Authorization", "Bearer s3cret"}}));
        hls.url = QStringLiteral("http://user:pa55@127.0.0.1:9/a.m3u8|Cookie=sid=1|Referer=http://r/");
        PlayerFactory::createPlayer(hls, source());
        PlayerFactory::createPlayer(
            channel(QStringLiteral("mpd"), QStringLiteral("clearkey"), QStringLiteral("00112233:44556677")),
            source(QStringLiteral("UA")));

        const QByteArray log = env.logText();
        const QList<QByteArray> expected{
            "[PlayerFactory] Creating MediaKitPlayerController for standard stream",
            "[PlayerFactory] URL: http://user:***@127.0.0.1:9/a.m3u8|Cookie=***|Referer=http://r/",
            "[PlayerFactory] Stream Type: hls",
            "[PlayerFactory] Headers: {user-agent: C, Authorization: ***}",
            "[PlayerFactory] Creating ShakaPlayerController for MPD + Clearkey",
            "[PlayerFactory] URL: http://127.0.0.1:9/live/news.m3u8",
            "[PlayerFactory] DRM key present: yes",
            "[PlayerFactory] Merged Headers (3-layer): {user-agent: UA}",
        };
        qsizetype at = 0;
        for (const QByteArray& line : expected) {
            const qsizetype found = log.indexOf(line, at);
            QVERIFY2(found >= 0, (line + "\n--- log:\n" + log).constData());
            at = found + line.size();
        }
        for (const char* secret : {"s3cret", "pa55", "sid=1", "00112233"})
            QVERIFY2(!log.contains(secret), secret);
    }

    void enginesMissingFromTheBuildFailClearly_data() {
        QTest::addColumn<QString>("streamType");
        QTest::addColumn<QString>("storedEngine");
        QTest::addColumn<QString>("message");
        QTest::newRow("web view") << "mpd"
                                  << "mediaKit"
                                  << "DASH playback is not available in this build";
        QTest::newRow("vlc") << "hls"
                             << "vlc"
                             << "VLC playback is not available in this build";
        QTest::newRow("mpv") << "hls"
                             << "mediaKit"
                             << "mpv playback is not available in this build";
    }

    void enginesMissingFromTheBuildFailClearly() {
        QFETCH(QString, streamType);
        QFETCH(QString, storedEngine);
        QFETCH(QString, message);
        TestEnvironment env;
        SettingsService::initialize();
        SettingsService::setString(QStringLiteral("player_engine"), storedEngine);

        const auto controller = PlayerFactory::createPlayer(channel(streamType), source());
        try {
            blockingWait(controller->initialize());
            QFAIL("initialize succeeded");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), message);
        }
        QVERIFY(!controller->isInitialized());
        blockingWait(controller->dispose());
        blockingWait(controller->dispose());
        QVERIFY(controller->isDisposed());
    }

    void trackFromJson_data() {
        QTest::addColumn<QVariantMap>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("active");

        const QVariantMap full{{"id", 3},
                               {"language", "en"},
                               {"label", "English"},
                               {"kind", "main"},
                               {"height", 720},
                               {"width", 1280},
                               {"videoCodec", "avc1"},
                               {"audioCodec", "mp4a"},
                               {"videoBandwidth", qlonglong(2500000)},
                               {"audioBandwidth", 128000},
                               {"active", true},
                               {"extra", "ignored"}};
        QTest::newRow("every key") << full << true << true;
        QTest::newRow("only an id, active defaults to false") << QVariantMap{{"id", 0}} << true << false;
        QTest::newRow("missing id") << QVariantMap{{"label", "x"}} << false << false;
        QTest::newRow("id as text") << QVariantMap{{"id", "3"}} << false << false;
        QTest::newRow("id as a fraction") << QVariantMap{{"id", 3.5}} << false << false;
    }

    void trackFromJson() {
        QFETCH(QVariantMap, json);
        QFETCH(bool, valid);
        QFETCH(bool, active);
        try {
            const Track track = Track::fromJson(json);
            QVERIFY(valid);
            QCOMPARE(track.id, json.value("id").toInt());
            QCOMPARE(track.active, active);
            if (json.contains("label")) {
                QCOMPARE(track.label.value_or(QString()), json.value("label").toString());
                QCOMPARE(track.height.value_or(0), 720);
                QCOMPARE(track.videoBandwidth.value_or(0), 2500000);
                QCOMPARE(track.audioCodec.value_or(QString()), QStringLiteral("mp4a"));
            } else {
                QVERIFY(!track.label && !track.height && !track.videoBandwidth);
            }
        } catch (const AppError&) {
            QVERIFY(!valid);
        }
    }
};

QTEST_GUILESS_MAIN(TestPlayerFactory)
#include "tst_player_factory.moc"
