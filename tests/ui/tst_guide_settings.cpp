/*
 * Checks what the global guide section and the mapping page keep in SettingsService and what they
 * hand to the channel matcher. Before each test a fresh TestEnvironment and
 * SettingsService::initialize give the case empty settings. The data-driven cases send header text
 * and mapping submissions through the same save and parse calls the dialogs use, then compare the
 * stored result or the returned error text. The last case drives add, edit and remove, then reads
 * both the settings store and the EPGChannelMatcher singleton.
 */
#include "epg_mapping_settings.h"
#include "global_epg_settings.h"
#include "guide/epg_channel_matcher.h"
#include "shell/settings_service.h"
#include "support/test_environment.h"

#include <QTest>

// What the global guide section and the matching page store.
class TestGuideSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void init() {
        m_env.reset(); // restores the environment it found, so it goes first
        m_env = std::make_unique<TestEnvironment>();
        SettingsService::initialize();
    }

    void savingTheGlobalSection_data() {
        QTest::addColumn<QString>("headers");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("stored"); // "Name=value"
        // Duplicate names keep the last value: A appears with 1 and then 3, and only A=3 is
        // stored. The blank line is skipped, and the spaces around B and around its value are
        // trimmed while the inner space stays.
        QTest::newRow("later name wins, blanks skipped") << "A: 1\n\n  B :  two words \nA: 3"
                                                         << "" << QStringList{"A=3", "B=two words"};
        // Only the first colon splits name from value, so the URL keeps its own colons.
        QTest::newRow("value with colons") << "Referer: http://x/y"
                                           << "" << QStringList{"Referer=http://x/y"};
        // One bad line refuses the whole text. The valid A: 1 before it is not stored either, and
        // the error quotes the bad line.
        QTest::newRow("no colon") << "A: 1\nbroken line"
                                  << "Invalid header format: broken line" << QStringList{};
        QTest::newRow("empty name") << " : v"
                                    << "Header name cannot be empty" << QStringList{};
        // Whitespace-only text is not an error and leaves no headers.
        QTest::newRow("blank text removes") << "  \n "
                                            << "" << QStringList{};
    }
    void savingTheGlobalSection() {
        QFETCH(QString, headers);
        QFETCH(QString, error);
        QFETCH(QStringList, stored);
        GlobalEPGSettings section;
        // save returns the error text, which is empty on success. As the next two checks show, the
        // spaces around the address and the agent are trimmed before they are stored.
        QCOMPARE(section.save(" http://guide/a.xml ", " Agent/1 ", headers), error);
        // Address and agent are stored even when the headers are refused.
        QCOMPARE(SettingsService::getGlobalEPGUrl(), QStringLiteral("http://guide/a.xml"));
        QCOMPARE(SettingsService::getGlobalEPGUserAgent(), QStringLiteral("Agent/1"));
        QStringList got;
        for (const auto& h : SettingsService::getGlobalEPGHeaders())
            got << h.first + "=" + h.second;
        QCOMPARE(got, stored);
        // load gives the headers back as one newline-separated text with one line per stored
        // header, so the duplicate A of the first row comes back as a single line.
        if (error.isEmpty() && !stored.isEmpty()) {
            const QStringList lines = section.load().value("headers").toString().split('\n');
            QCOMPARE(lines.size(), stored.size());
        }

        // Saving empty fields clears everything: the address and agent getters then return empty
        // optionals rather than empty strings.
        QCOMPARE(section.save("", "", ""), QString());
        QVERIFY(!SettingsService::getGlobalEPGUrl() && !SettingsService::getGlobalEPGUserAgent());
        QVERIFY(SettingsService::getGlobalEPGHeaders().isEmpty());
    }

    void checkingTheMappingDialog_data() {
        QTest::addColumn<QString>("epgName");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QVariant>("expected"); // error text or the names
        // Names are split on ASCII commas, each part is trimmed and empty parts are dropped; the
        // guide name is trimmed too, as the test body checks.
        QTest::newRow("trimmed parts")
            << " Jade "
            << "HD Jade, ,Jade 4K ," << QVariant(QStringList{"HD Jade", "Jade 4K"});
        // The full-width comma is not a separator, so the whole text stays one name.
        QTest::newRow("full-width comma stays") << "Jade"
                                                << "高清，4K" << QVariant(QStringList{"高清，4K"});
        // A blank guide name or blank names give incomplete; names that have text but nothing
        // except commas give noNames.
        QTest::newRow("empty guide name") << "  "
                                          << "A" << QVariant("incomplete");
        QTest::newRow("empty names") << "Jade"
                                     << "   " << QVariant("incomplete");
        QTest::newRow("only commas") << "Jade"
                                     << " , ," << QVariant("noNames");
    }
    void checkingTheMappingDialog() {
        QFETCH(QString, epgName);
        QFETCH(QString, names);
        QFETCH(QVariant, expected);
        EPGMappingSettings page;
        const QVariantMap result = page.parseSubmission(epgName, names);
        // A QString expectation marks an error row, since a QVariant built from a string literal
        // holds a QString. A list means the submission is accepted, and both returned fields are
        // compared.
        if (expected.typeId() == QMetaType::QString) {
            QCOMPARE(result.value("error").toString(), expected.toString());
        } else {
            QCOMPARE(result.value("epgName").toString(), epgName.trimmed());
            QCOMPARE(result.value("m3uNames").toStringList(), expected.toStringList());
        }
    }

    // Renaming onto another entry replaces that entry's names; the matcher
    // sees every change at once.
    void editingRenamesAndReloadsTheMatcher() {
        EPGMappingSettings page;
        page.add("Jade", {"HD Jade"});
        page.add("Pearl", {"HD Pearl"});
        // Renaming Jade onto the existing Pearl replaces Pearl's names, so one custom entry is
        // left. The store and the matcher singleton both show the new names with no separate
        // reload.
        page.edit("Jade", "Pearl", {"TVB Pearl"});
        QCOMPARE(page.customMappings().size(), 1);
        QCOMPARE(SettingsService::getCustomEPGMapping().value("Pearl"), QStringList{"TVB Pearl"});
        QCOMPARE(EPGChannelMatcher::instance().customMapping().value("Pearl"), QStringList{"TVB Pearl"});
        // Built-in mappings are kept apart from custom ones and survive the edit.
        QVERIFY(!page.builtInMappings().isEmpty());
        // Removing the last entry empties both the store and the matcher.
        page.remove("Pearl");
        QVERIFY(page.customMappings().isEmpty());
        QVERIFY(EPGChannelMatcher::instance().customMapping().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestGuideSettings)
#include "tst_guide_settings.moc"
