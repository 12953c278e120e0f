/*
 * Tests the shell's state holders and locale resolution. SettingsProvider must signal when a
 * setting really changes, whether the write comes through it or through SettingsService.
 * ThemeProvider and LocaleProvider load the stored value and write the user's choice back.
 * AppLocale::resolve picks one supported locale from a preferred list. Each holder test builds its
 * own TestEnvironment and calls SettingsService::initialize before creating or fetching a holder,
 * and the tests rely on the store holding no theme or locale until they write one.
 */
#include "shell/app_locale.h"
#include "shell/locale_provider.h"
#include "shell/settings_provider.h"
#include "shell/settings_service.h"
#include "shell/theme_provider.h"
#include "support/test_environment.h"

#include <QSignalSpy>
#include <QTest>

class TestStateHolders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Whichever screen writes a setting, the holder announces it once per
    // effective change, under the key's own signal and the generic one.
    void settingsHolderAnnouncesEffectiveChanges() {
        TestEnvironment env;
        SettingsService::initialize();
        SettingsProvider& settings = SettingsProvider::instance();
        // The spies are attached before the first write, so their counts cover every emission
        // below, the silent calls included.
        QSignalSpy any(&settings, &SettingsProvider::settingChanged);
        QSignalSpy engine(&settings, &SettingsProvider::playerEngineChanged);
        QSignalSpy guide(&settings, &SettingsProvider::globalEpgUrlChanged);
        QSignalSpy mapping(&settings, &SettingsProvider::customEpgMappingChanged);

        // A write through the service with the enum reaches the holder, which reports the engine
        // as the string "vlc".
        SettingsService::setPlayerEngine(PlayerEngine::vlc);
        QCOMPARE(settings.playerEngine(), QStringLiteral("vlc"));
        settings.setPlayerEngine(QStringLiteral("vlc")); // unchanged: silent
        SettingsService::setGlobalEPGUrl(QString());     // absent already: silent
        // Setting a URL through the holder is the first guide change, and clearing it with nullopt
        // is the second, so the guide spy expects 2 and the value ends as an empty QString.
        settings.setGlobalEpgUrl(QStringLiteral("http://guide.test/a.xml"));
        SettingsService::setGlobalEPGUrl(std::nullopt);
        // Adding a mapping emits customEpgMappingChanged once and the generic signal with key
        // custom_epg_mapping.
        SettingsService::addEPGMapping(QStringLiteral("CCTV1"), {QStringLiteral("CCTV-1")});
        // A key with no signal of its own still reaches settingChanged, so epg_metadata closes the
        // key list.
        SettingsService::setString(QStringLiteral("epg_metadata"), QStringLiteral("{}"));

        QCOMPARE(engine.count(), 1);
        QCOMPARE(guide.count(), 2);
        QCOMPARE(settings.globalEpgUrl(), QString());
        QCOMPARE(mapping.count(), 1);
        // The first argument of each settingChanged emission is the key. Collecting them checks
        // count and order together: five effective writes, none from the two silent calls.
        QStringList keys;
        for (const QList<QVariant>& call : any)
            keys << call.at(0).toString();
        QCOMPARE(keys, (QStringList{QStringLiteral("player_engine"), QStringLiteral("global_epg_url"),
                                    QStringLiteral("global_epg_url"), QStringLiteral("custom_epg_mapping"),
                                    QStringLiteral("epg_metadata")}));
    }

    // A new ThemeProvider reports system until initialize reads the stored dark mode, and that
    // load emits themeModeChanged once.
    void themeInitialiseReadsStoredMode() {
        TestEnvironment env;
        SettingsService::initialize();
        SettingsService::setThemeMode(ThemeMode::dark);
        ThemeProvider theme;
        QCOMPARE(theme.themeMode(), ThemeMode::system);
        QSignalSpy changed(&theme, &ThemeProvider::themeModeChanged);
        theme.initialize();
        QCOMPARE(theme.themeMode(), ThemeMode::dark);
        QCOMPARE(changed.count(), 1);
    }

    // The holder compares against its own mode, not the store. A second setDarkMode after the key
    // was overwritten neither emits nor writes, leaving "light"; switching to system emits and
    // stores again.
    void sameThemeTwiceStoresAndNotifiesOnce() {
        TestEnvironment env;
        SettingsService::initialize();
        ThemeProvider theme;
        theme.initialize();
        QSignalSpy changed(&theme, &ThemeProvider::themeModeChanged);

        theme.setDarkMode();
        QCOMPARE(SettingsService::getString(QStringLiteral("theme_mode")), QStringLiteral("dark"));
        // Something else rewrites the key; choosing dark again must not store.
        SettingsService::setString(QStringLiteral("theme_mode"), QStringLiteral("light"));
        theme.setDarkMode();

        QCOMPARE(changed.count(), 1);
        QCOMPARE(SettingsService::getString(QStringLiteral("theme_mode")), QStringLiteral("light"));
        theme.setSystemMode();
        QCOMPARE(changed.count(), 2);
        QCOMPARE(SettingsService::getString(QStringLiteral("theme_mode")), QStringLiteral("system"));
    }

    // Unlike the theme holder, LocaleProvider stores and emits on every call even when its locale
    // is unchanged. The second setTraditionalChinese gives a second signal and puts zh_TW back
    // over the "en" written in between. setSystemDefault removes the stored value and clears the
    // holder's locale.
    void sameLanguageTwiceStoresAndNotifiesTwice() {
        TestEnvironment env;
        SettingsService::initialize();
        LocaleProvider locale;
        locale.loadStored();
        QVERIFY(!locale.locale());
        QSignalSpy changed(&locale, &LocaleProvider::localeChanged);

        locale.setTraditionalChinese();
        SettingsService::setString(QStringLiteral("locale"), QStringLiteral("en"));
        locale.setTraditionalChinese();
        QCOMPARE(changed.count(), 2);
        QCOMPARE(SettingsService::getLocale(), QStringLiteral("zh_TW"));
        QCOMPARE(locale.effectiveLocaleName(), QStringLiteral("zh_TW"));

        locale.setSystemDefault();
        QCOMPARE(changed.count(), 3);
        QVERIFY(!SettingsService::getLocale());
        QVERIFY(!locale.locale());
    }

    // Only one- or two-part names are taken from the store; a name with three underscore parts
    // loads as no locale, so localeName is empty.
    void storedLocaleForms_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("parsed"); // "" = absent
        QTest::newRow("language and country") << "zh_TW"
                                              << "zh_TW";
        QTest::newRow("language only") << "zh"
                                       << "zh";
        QTest::newRow("three parts ignored") << "zh_Hant_TW"
                                             << "";
    }

    void storedLocaleForms() {
        QFETCH(QString, stored);
        QFETCH(QString, parsed);
        TestEnvironment env;
        SettingsService::initialize();
        SettingsService::setString(QStringLiteral("locale"), stored);
        LocaleProvider locale;
        locale.loadStored();
        QCOMPARE(locale.localeName(), parsed);
    }

    // An exact supported zh_CN or zh_TW wins. Other Chinese forms, and a CN country with another
    // language, fall to zh_CN; other languages give en, as does an empty list. In "first supported
    // language wins", fr_FR is skipped and en_US gives en before zh_TW is reached. In "language
    // beats country", mn_TW does not yield zh_TW; the later zh_SG yields zh_CN.
    void effectiveLocaleResolution_data() {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("effective");
        QTest::newRow("exact zh_CN") << QStringList{"zh_CN"} << "zh_CN";
        // Hyphenated BCP 47 tags with a script subtag are accepted: zh-Hant-TW resolves to zh_TW.
        QTest::newRow("exact zh_TW, BCP 47 with script") << QStringList{"zh-Hant-TW"} << "zh_TW";
        QTest::newRow("plain zh") << QStringList{"zh"} << "zh_CN";
        QTest::newRow("zh_HK") << QStringList{"zh_HK"} << "zh_CN";
        QTest::newRow("en_GB") << QStringList{"en-GB"} << "en";
        QTest::newRow("French is English") << QStringList{"fr_FR"} << "en";
        QTest::newRow("country only") << QStringList{"mn_CN"} << "zh_CN";
        QTest::newRow("first supported language wins") << QStringList{"fr_FR", "en_US", "zh_TW"} << "en";
        QTest::newRow("unsupported first, exact later") << QStringList{"fr_FR", "zh_TW"} << "zh_TW";
        QTest::newRow("language beats country") << QStringList{"mn_TW", "zh_SG"} << "zh_CN";
        // A POSIX encoding suffix such as .UTF-8 does not stop the match.
        QTest::newRow("posix form") << QStringList{"zh_TW.UTF-8"} << "zh_TW";
        QTest::newRow("nothing") << QStringList{} << "en";
    }

    void effectiveLocaleResolution() {
        QFETCH(QStringList, preferred);
        QFETCH(QString, effective);
        QCOMPARE(AppLocale::resolve(preferred).name(), effective);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, without a GUI application object.
QTEST_GUILESS_MAIN(TestStateHolders)
#include "tst_state_holders.moc"
