#include "shell/app_error.h"
#include "shell/logger_service.h"
#include "shell/path_service.h"
#include "shell/settings_service.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestSettingsService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void usedBeforeInitialiseThrows() {
        TestEnvironment env;
        const QString expected = QStringLiteral("SettingsService not initialized. Call initialize() first.");
        try {
            SettingsService::getThemeMode();
            QFAIL("no error");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), expected);
        }
        QVERIFY_THROWS_EXCEPTION(AppError, SettingsService::setLocale(QStringLiteral("en")));
    }

    void freshInstallationDefaults() {
        TestEnvironment env;
        SettingsService::initialize();
        QCOMPARE(SettingsService::getThemeMode(), ThemeMode::system);
        QVERIFY(!SettingsService::getLocale());
        QCOMPARE(SettingsService::getPlayerEngine(), PlayerEngine::mediaKit);
        QVERIFY(SettingsService::getGlobalHeaders().isEmpty());
        QVERIFY(!SettingsService::getGlobalUserAgent());
        QVERIFY(!SettingsService::getGlobalEPGUrl());
        QVERIFY(SettingsService::getGlobalEPGHeaders().isEmpty());
        QVERIFY(!SettingsService::getGlobalEPGUserAgent());
        QVERIFY(SettingsService::getCustomEPGMapping().isEmpty());
        QCOMPARE(SettingsService::getSubtitleTranslationRenderMode(),
                 SubtitleTranslationRenderMode::bilingual);
        QCOMPARE(SettingsService::getSubtitleTranslationProvider(), TranslationProvider::google);
        QCOMPARE(SettingsService::getSubtitleTranslationTargetLanguage(), QStringLiteral("en"));
        QVERIFY(!SettingsService::getString(QStringLiteral("epg_metadata")));
    }

    void unknownNamesReadAsDefaults_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("theme") << "theme_mode"
                               << "purple";
        QTest::newRow("engine") << "player_engine"
                                << "VLC";
        QTest::newRow("render mode") << "subtitle_translation_render_mode"
                                     << "side";
        QTest::newRow("provider") << "subtitle_translation_provider"
                                  << "klingon";
    }

    void unknownNamesReadAsDefaults() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        TestEnvironment env;
        SettingsService::initialize();
        SettingsService::setString(key, stored);
        QCOMPARE(SettingsService::getThemeMode(), ThemeMode::system);
        QCOMPARE(SettingsService::getPlayerEngine(), PlayerEngine::mediaKit);
        QCOMPARE(SettingsService::getSubtitleTranslationRenderMode(),
                 SubtitleTranslationRenderMode::bilingual);
        QCOMPARE(SettingsService::getSubtitleTranslationProvider(), TranslationProvider::google);
    }

    void valuesPersistInTheSettingsDirectory() {
        TestEnvironment env;
        SettingsService::initialize();
        SettingsService::setThemeMode(ThemeMode::dark);
        SettingsService::setLocale(QStringLiteral("zh_TW"));
        SettingsService::setPlayerEngine(PlayerEngine::vlc);
        SettingsService::setSubtitleTranslationProvider(TranslationProvider::libretranslate);
        SettingsService::setSubtitleTranslationRenderMode(SubtitleTranslationRenderMode::replace);
        SettingsService::setSubtitleTranslationTargetLanguage(QStringLiteral("ja"));
        HeaderMap headers;
        headers.insert(QStringLiteral("X-B"), QStringLiteral("2, with a comma"));
        headers.insert(QStringLiteral("A"), QStringLiteral("\"quoted\" = value"));
        SettingsService::setGlobalEPGHeaders(headers);

        QVERIFY(!QDir(env.appDirectory() + QStringLiteral("/settings")).isEmpty());
        SettingsService::resetForTesting();
        SettingsService::initialize();

        QCOMPARE(SettingsService::getThemeMode(), ThemeMode::dark);
        QCOMPARE(SettingsService::getLocale(), QStringLiteral("zh_TW"));
        QCOMPARE(SettingsService::getPlayerEngine(), PlayerEngine::vlc);
        QCOMPARE(SettingsService::getSubtitleTranslationProvider(), TranslationProvider::libretranslate);
        QCOMPARE(SettingsService::getSubtitleTranslationRenderMode(), SubtitleTranslationRenderMode::replace);
        QCOMPARE(SettingsService::getSubtitleTranslationTargetLanguage(), QStringLiteral("ja"));
        QVERIFY(SettingsService::getGlobalEPGHeaders() == headers);
    }

    void emptyValuesRemoveTheirKeys() {
        TestEnvironment env;
        SettingsService::initialize();
        SettingsService::setGlobalEPGUrl(QStringLiteral("http://guide"));
        SettingsService::setGlobalEPGUserAgent(QStringLiteral("UA"));
        HeaderMap one;
        one.insert(QStringLiteral("a"), QStringLiteral("b"));
        SettingsService::setGlobalEPGHeaders(one);
        SettingsService::setLocale(QStringLiteral("en"));

        SettingsService::setGlobalEPGUrl(QString());
        SettingsService::setGlobalEPGUserAgent(std::nullopt);
        SettingsService::setGlobalEPGHeaders(HeaderMap());
        SettingsService::setLocale(std::nullopt);

        QVERIFY(!SettingsService::getGlobalEPGUrl());
        QVERIFY(!SettingsService::getGlobalEPGUserAgent());
        QVERIFY(!SettingsService::getString(QStringLiteral("global_epg_headers")));
        QVERIFY(!SettingsService::getLocale());
    }

    void headerMapsReadLeniently() {
        TestEnvironment env;
        SettingsService::initialize();
        SettingsService::setString(
            QStringLiteral("global_headers"),
            QStringLiteral(R"({"z":"text","a":2,"m":1.5,"t":true,"n":null,"o":{"x":[1]}})"));
        const HeaderMap headers = SettingsService::getGlobalHeaders();
        QCOMPARE(headers.keys(), (QStringList{"z", "a", "m", "t", "n", "o"}));
        QCOMPARE(headers.value(QStringLiteral("z"), {}), QStringLiteral("text"));
        QCOMPARE(headers.value(QStringLiteral("a"), {}), QStringLiteral("2"));
        QCOMPARE(headers.value(QStringLiteral("m"), {}), QStringLiteral("1.5"));
        QCOMPARE(headers.value(QStringLiteral("t"), {}), QStringLiteral("true"));
        QCOMPARE(headers.value(QStringLiteral("n"), {}), QStringLiteral("null"));
        QCOMPARE(headers.value(QStringLiteral("o"), {}), QStringLiteral(R"({"x":[1]})"));
    }

    void undecodableJsonLogsAndReadsAsEmpty_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        QTest::newRow("headers are an array") << "global_headers"
                                              << "[1,2]"
                                              << "Failed to decode global headers";
        QTest::newRow("guide headers not JSON") << "global_epg_headers"
                                                << "{oops"
                                                << "Failed to decode global EPG headers";
        QTest::newRow("mapping not JSON") << "custom_epg_mapping"
                                          << "nope"
                                          << "Failed to decode custom EPG mapping";
    }

    void undecodableJsonLogsAndReadsAsEmpty() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        TestEnvironment env;
        LoggerService::initialize();
        SettingsService::initialize();
        SettingsService::setString(key, stored);

        QVERIFY(SettingsService::getGlobalHeaders().isEmpty());
        QVERIFY(SettingsService::getGlobalEPGHeaders().isEmpty());
        QVERIFY(SettingsService::getCustomEPGMapping().isEmpty());
        const QByteArray log = env.logText();
        QVERIFY2(log.contains("[E]\x1b[0m TIME: "), log.constData());
        QVERIFY2(log.contains(message.toUtf8() + "  ERROR: "), log.constData());
    }

    void mappingDropsNonListMembers() {
        TestEnvironment env;
        SettingsService::initialize();
        SettingsService::setString(QStringLiteral("custom_epg_mapping"),
                                   QStringLiteral(R"({"single":"CCTV1","list":["a",2],"empty":[]})"));
        StringListMap mapping = SettingsService::getCustomEPGMapping();
        QCOMPARE(mapping.keys(), (QStringList{"list", "empty"}));
        QCOMPARE(mapping.value(QStringLiteral("list"), {}), (QStringList{"a", "2"}));

        SettingsService::addEPGMapping(QStringLiteral("new"), {QStringLiteral("x")});
        SettingsService::removeEPGMapping(QStringLiteral("empty"));
        const QString stored = *SettingsService::getString(QStringLiteral("custom_epg_mapping"));
        QCOMPARE(stored, QStringLiteral(R"({"list":["a","2"],"new":["x"]})"));
    }

    void directoriesAreCreatedOnceAndStable() {
        TestEnvironment env;
        const QString root = env.appDirectory();
        const QList<QPair<QString, QString (*)()>> directories{
            {root, &PathService::getAppSupportDirectory},
            {root + "/settings", &PathService::getSettingsDirectory},
            {root + "/databases", &PathService::getDatabasesDirectory},
            {root + "/cache", &PathService::getCacheDirectory},
            {root + "/cache/m3u", &PathService::getM3UCacheDirectory},
            {root + "/cache/epg", &PathService::getEPGCacheDirectory},
            {root + "/fonts", &PathService::getFontsDirectory},
            {root + "/logs", &PathService::getLogsDirectory},
        };
        for (const auto& [expected, get] : directories) {
            QCOMPARE(get(), expected);
            QVERIFY(QFileInfo(expected).isDir());
            QCOMPARE(get(), expected);
        }
        QCOMPARE(PathService::getDatabasePath(), root + "/databases/quorvel_player.db");
    }
};

QTEST_GUILESS_MAIN(TestSettingsService)
#include "tst_settings_service.moc"
