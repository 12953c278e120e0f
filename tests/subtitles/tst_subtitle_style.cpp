/*
 * Tests the subtitle styling code: parsing cue messages and colour strings, the draw helpers for
 * alignment, colour fields and sliders, and SubtitleStyle JSON and validation. It also covers the
 * font family reader and how SubtitleStyleService and SubtitleStyleProvider store styles and
 * import fonts. init gives each test a fresh TestEnvironment with initialised settings, and
 * cleanup resets the database service before dropping that environment. Font files are built in
 * memory with the FontFixtures helpers or read from an installed DejaVu Serif file. They are
 * written under one temporary directory shared by the whole class.
 */
#include "font_fixtures.h"
#include "playlist/blocking_wait.h"
#include "playlist/database_service.h"
#include "shell/app_error.h"
#include "shell/path_service.h"
#include "shell/settings_service.h"
#include "subtitles/font_family_reader.h"
#include "subtitles/subtitle_cue.h"
#include "subtitles/subtitle_draw_rules.h"
#include "subtitles/subtitle_style.h"
#include "subtitles/subtitle_style_provider.h"
#include "subtitles/subtitle_style_service.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace FontFixtures;

namespace {

// If the file is absent, readFile returns an empty array, and FontFamilyReader::read throws on
// empty input (the size-0 case of the truncation loop), so the DejaVu check fails.
const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");

// Parent folders are created first so callers can nest paths such as other/ and b/. Failure to
// open aborts the whole run with qFatal, and the path is returned so the call can be passed
// straight into an import.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
    return path;
}

// Any open failure gives an empty array instead of failing the test.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives an empty QString when nothing is stored, so tests can compare with QString() to show no
// save has happened yet.
QString storedStyle() {
    return SettingsService::getString(SubtitleStyleService::kStyleKey).value_or(QString());
}

} // namespace

class TestSubtitleStyle : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    // Created once per test object, so files from different tests share it; each test uses its own
    // subfolder or file name.
    QTemporaryDir m_files;

private Q_SLOTS:
    // Runs before every test, so no test sees another's settings.
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        SettingsService::initialize();
    }
    // Resets the database service first, then destroys the environment.
    void cleanup() {
        DatabaseService::resetForTesting();
        m_env.reset();
    }

    // The expected column is text|background|align|runs, with "-" for an absent optional, or
    // "error" when fromJson must throw AppError. "nothing" leaves every optional absent and the
    // text empty. "null text" with an empty nestedCues list gives an empty runs field rather than
    // "-". A wrong type on any listed key is refused: startTime as text, fontSize, a number for
    // text, a boolean opacity or a malformed nested entry.
    void cueFromJson_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("expected"); // text|background|align|runs, or "error"
        QTest::newRow("full") << QByteArray(
                                     "{\"startTime\":1,\"endTime\":2.5,\"text\":\"Hi\",\"color\":\"#fff\", "
                                     "\"backgroundColor\":\"red\",\"textAlign\":\"left\",\"position\":null,"
                                     "\"size\":100,\"opacity\":1, "
                                     "\"nestedCues\":[{\"text\":\"a\",\"color\":\"#f00\",\"fontWeight\":"
                                     "\"bold\"},{\"text\":\"b\"}]}")
                              << "Hi|red|left|a,b";
        QTest::newRow("nothing") << QByteArray("{}") << "|-|-|-";
        QTest::newRow("null text") << QByteArray("{\"text\":null,\"nestedCues\":[]}") << "|-|-|";
        QTest::newRow("start time as text") << QByteArray("{\"startTime\":\"1\",\"text\":\"x\"}") << "error";
        QTest::newRow("unkept key wrong") << QByteArray("{\"fontSize\":12}") << "error";
        QTest::newRow("text a number") << QByteArray("{\"text\":5}") << "error";
        QTest::newRow("nested not a list") << QByteArray("{\"nestedCues\":{}}") << "error";
        QTest::newRow("nested element not an object") << QByteArray("{\"nestedCues\":[\"a\"]}") << "error";
        QTest::newRow("nested colour a number") << QByteArray("{\"nestedCues\":[{\"color\":1}]}") << "error";
        QTest::newRow("boolean opacity") << QByteArray("{\"opacity\":true}") << "error";
    }
    void cueFromJson() {
        QFETCH(QByteArray, message);
        QFETCH(QString, expected);
        // fromJson takes a QVariantMap, so the parsed object is converted first; runs joins each
        // nested cue's text with commas.
        const QVariantMap map = QJsonDocument::fromJson(message).object().toVariantMap();
        try {
            const SubtitleCue cue = SubtitleCue::fromJson(map);
            QStringList runs;
            for (const NestedCue& run : cue.nestedCues().value_or(QList<NestedCue>()))
                runs << run.text();
            const QString got = cue.text() + u'|' + cue.backgroundColor().value_or(QStringLiteral("-")) +
                                u'|' + cue.textAlign().value_or(QStringLiteral("-")) + u'|' +
                                (cue.nestedCues() ? runs.join(u',') : QStringLiteral("-"));
            QCOMPARE(got, expected);
        } catch (const AppError& error) {
            // A throw passes only on rows expecting "error", and its message is printed when it
            // does not.
            QVERIFY2(expected == QLatin1String("error"), qPrintable(error.message()));
        }
    }

    // Results are #AARRGGBB; "none" means parseColor returned nothing. Hex takes three or six
    // digits, #abc doubling each to ffaabbcc; eight digits, non-hex or a sign are refused. rgb
    // channels wrap, so 256 becomes 00, and rgba alpha 0.5 of 255 gives 7f. Names match in any
    // case and may map to their own shades, such as magenta to e91e63.
    void parseColor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // #AARRGGBB or "none"
        QTest::newRow("six") << "#1A2b3C"
                             << "#ff1a2b3c";
        QTest::newRow("three") << "#abc"
                               << "#ffaabbcc";
        QTest::newRow("eight is not a colour") << "#FF000080"
                                               << "none";
        QTest::newRow("non-hex") << "#GGGGGG"
                                 << "none";
        QTest::newRow("signed hex") << "#+12345"
                                    << "none";
        QTest::newRow("rgb wraps") << "rgb(256, 1,2)"
                                   << "#ff000102";
        QTest::newRow("rgba half") << "rgba(255, 0, 0, 0.5)"
                                   << "#7fff0000";
        QTest::newRow("rgba bad alpha") << "rgba(1,2,3,1..5)"
                                        << "none";
        QTest::newRow("rgb malformed") << "rgb(1,2)"
                                       << "none";
        QTest::newRow("names any case") << "WHITE"
                                        << "#ffffffff";
        QTest::newRow("transparent") << "transparent"
                                     << "#00000000";
        QTest::newRow("material red") << "Red"
                                      << "#fff44336";
        QTest::newRow("magenta is pink") << "magenta"
                                         << "#ffe91e63";
        QTest::newRow("unknown") << "orange"
                                 << "none";
        QTest::newRow("empty") << ""
                               << "none";
    }
    void parseColor() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<QColor> color = SubtitleDrawRules::parseColor(text);
        // QColor::name with HexArgb prints lower-case #aarrggbb, matching the expected column.
        QCOMPARE(color ? color->name(QColor::HexArgb) : QStringLiteral("none"), expected);
    }

    void drawRules() {
        // Alignment words match in any case; start and end map to left and right, and an empty
        // string centres.
        QCOMPARE(SubtitleDrawRules::parseTextAlign(QStringLiteral("START")), Qt::AlignLeft);
        QCOMPARE(SubtitleDrawRules::parseTextAlign(QStringLiteral("end")), Qt::AlignRight);
        QCOMPARE(SubtitleDrawRules::parseTextAlign(QStringLiteral("justify")), Qt::AlignJustify);
        QCOMPARE(SubtitleDrawRules::parseTextAlign(QString()), Qt::AlignHCenter);
        // Colour fields open at white unless six digits remain.
        for (const char* text : {"rgba(0, 0, 0, 0)", "white", "#12345", "#GG0000"})
            QCOMPARE(SubtitleDrawRules::colorFieldColor(QLatin1String(text)), QColor(Qt::white));
        // A doubled hash still yields green, so extra leading hashes are tolerated.
        QCOMPARE(SubtitleDrawRules::colorFieldColor(QStringLiteral("##00ff00")), QColor(0, 255, 0));
        // colorFieldText drops the alpha and writes upper-case #RRGGBB.
        QCOMPARE(SubtitleDrawRules::colorFieldText(QColor(255, 0, 0, 10)), QStringLiteral("#FF0000"));
        // Sliders: 47.6 → 48 px; 1.44 → 1.4 x.
        QCOMPARE(
            SubtitleDrawRules::sliderValueText(SubtitleDrawRules::snapToStep(47.6, 1), QStringLiteral("px")),
            QStringLiteral("48 px"));
        QCOMPARE(
            SubtitleDrawRules::sliderValueText(SubtitleDrawRules::snapToStep(1.44, 0.1), QStringLiteral("x")),
            QStringLiteral("1.4 x"));
    }

    void styleJson() {
        const SubtitleStyle style = SubtitleStyle::defaultStyle().copyWith(
            {.fontSize = 30, .fontWeight = QStringLiteral("bold"), .customFontId = 3});
        // toJsonText writes keys in a fixed order, starting fontSize, color, backgroundColor and
        // ending customFontId, and fromJson reads it back to an equal style.
        const QString text = style.toJsonText();
        QVERIFY2(text.startsWith(QLatin1String("{\"fontSize\":30,\"color\":\"#FFFFFF\",\"backgroundColor\"")),
                 qPrintable(text));
        QVERIFY(text.endsWith(QLatin1String("\"customFontId\":3}")));
        QCOMPARE(SubtitleStyle::fromJson(QJsonDocument::fromJson(text.toUtf8()).object()), style);

        // Only a font size: the rest at defaults.
        QCOMPARE(SubtitleStyle::fromJson(QJsonDocument::fromJson("{\"fontSize\":30}").object()),
                 SubtitleStyle::defaultStyle().copyWith({.fontSize = 30}));
        // Types are strict: a size as a string, a colour as a number, and a fractional or string
        // id each throw AppError.
        for (const char* bad :
             {"{\"fontSize\":\"30\"}", "{\"color\":1}", "{\"customFontId\":7.5}", "{\"customFontId\":\"7\"}"})
            QVERIFY_THROWS_EXCEPTION(AppError,
                                     SubtitleStyle::fromJson(QJsonDocument::fromJson(bad).object()));

        // copyWith: the id is cleared only when asked; opacity always carries over.
        SubtitleStyle faded = style;
        faded.opacity = 0.5;
        // Changing only the family keeps customFontId 3.
        QCOMPARE(faded.copyWith({.fontFamily = QStringLiteral("X")}).customFontId, 3);
        // clearCustomFontId wins over a new id given in the same call, leaving none.
        QCOMPARE(faded.copyWith({.customFontId = 9, .clearCustomFontId = true}).customFontId, std::nullopt);
        QCOMPARE(faded.copyWith({}).opacity, 0.5);
    }

    // A default style passes. With three fields out of range, the messages come in the order size,
    // opacity, line height, not the order the fields were set.
    void validation() {
        SubtitleStyle style;
        QVERIFY(style.validate().isEmpty());
        style.fontSize = 200;
        style.lineHeight = 0.4;
        style.opacity = 1.5;
        QCOMPARE(style.validate(),
                 QStringList({QStringLiteral("字体大小必须在10-150之间"),
                              QStringLiteral("透明度必须在0-1之间"), QStringLiteral("行距必须在0.5-5之间")}));
    }

    // Only name id 1 counts: an id 4 full name loses to a Macintosh id 1, and a table with only id
    // 2 gives nothing. The chosen name is trimmed, as the spaced Chinese entry shows.
    void familyFromNameTable() {
        // Simplified Chinese beats US English beats other languages; Macintosh only as a last resort.
        QCOMPARE(FontFamilyReader::read(withNames({{1, 0, 0, 1, QStringLiteral("Mac")},
                                                   {3, 1, 0x0409, 1, QStringLiteral("English")},
                                                   {3, 1, 0x0804, 1, QStringLiteral(" 中文 ")},
                                                   {3, 1, 0x0411, 1, QStringLiteral("Japanese")}})),
                 QStringLiteral("中文"));
        QCOMPARE(FontFamilyReader::read(withNames({{1, 0, 0, 1, QStringLiteral("Mac Only")},
                                                   {3, 1, 0x0409, 4, QStringLiteral("Full name")}})),
                 QStringLiteral("Mac Only"));
        QCOMPARE(FontFamilyReader::read(withNames({{3, 1, 0x0409, 2, QStringLiteral("Regular")}})),
                 std::nullopt);
        // A collection has no table directory at the top.
        QCOMPARE(FontFamilyReader::read(QByteArray("ttcf") + QByteArray(60, '\0')), std::nullopt);
        // The installed font's own name table resolves to DejaVu Serif.
        QCOMPARE(FontFamilyReader::read(readFile(kDejaVu)), QStringLiteral("DejaVu Serif"));

        // Every read past the end is refused, wherever the file stops.
        const QByteArray whole = withNames({{3, 1, 0x0409, 1, QStringLiteral("Cut")}});
        // Each prefix of the hand-built font, from zero bytes to one byte short, must throw
        // AppError; only the whole array gives "Cut".
        for (qsizetype size = 0; size < whole.size(); ++size)
            QVERIFY_THROWS_EXCEPTION(AppError, FontFamilyReader::read(whole.left(size)));
        QCOMPARE(FontFamilyReader::read(whole), QStringLiteral("Cut"));
    }

    void storedStyleRepairs() {
        // A custom font whose row is gone falls back to the default family, and that is stored.
        SubtitleStyle stored = SubtitleStyle::defaultStyle().copyWith(
            {.fontSize = 40, .fontFamily = QStringLiteral("Gone"), .customFontId = 7});
        // No font rows exist in this test's database, so loading finds no row 7, switches to the
        // default family and clears the id.
        SubtitleStyleService::setCurrentStyle(stored);
        const SubtitleStyle loaded = blockingWait(SubtitleStyleService::getCurrentStyle());
        const SubtitleStyle repaired =
            stored.copyWith({.fontFamily = QStringLiteral("System Default"), .clearCustomFontId = true});
        QCOMPARE(loaded, repaired);
        // The repaired style is also written back over the stored one.
        QCOMPARE(storedStyle(), repaired.toJsonText());

        // Unparseable JSON loads as the default style, but the stored text is left untouched.
        SettingsService::setString(SubtitleStyleService::kStyleKey, QStringLiteral("{not json"));
        QCOMPARE(blockingWait(SubtitleStyleService::getCurrentStyle()), SubtitleStyle::defaultStyle());
        QCOMPARE(storedStyle(), QStringLiteral("{not json"));
    }

    void importCases() {
        const QString dir = m_files.filePath(QStringLiteral("import"));
        // Capital extension and an unreadable name table: the family is the base name.
        const QString unreadable = writeFile(dir + QStringLiteral("/Plain Face.TTF"), QByteArray(8, 'x'));
        // With no readable name table, the family is the file's base name, and the file is copied
        // into the fonts directory with its name and capital extension.
        const QVariantMap first = blockingWait(SubtitleStyleService::importCustomFont(unreadable));
        QCOMPARE(first.value(QStringLiteral("fontFamily")).toString(), QStringLiteral("Plain Face"));
        QCOMPARE(first.value(QStringLiteral("path")).toString(),
                 QDir(PathService::getFontsDirectory()).filePath(QStringLiteral("Plain Face.TTF")));

        // The same family again fails and copies nothing.
        const QString again = writeFile(dir + QStringLiteral("/other/Plain Face.ttf"), QByteArray(8, 'y'));
        const auto fontFiles = [] {
            return QDir(PathService::getFontsDirectory()).entryList(QDir::Files);
        };
        // The directory listing taken before the refused import shows it copied no file.
        const QStringList before = fontFiles();
        try {
            blockingWait(SubtitleStyleService::importCustomFont(again));
            QFAIL("imported a family twice");
        } catch (const AppError& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Font family \"Plain Face\" already exists. Please delete the "
                                    "existing font first or rename the font file."));
        }
        QCOMPARE(fontFiles(), before);

        // Another family under an imported file's name takes a free name; the first file stays.
        const QString sameName = writeFile(dir + QStringLiteral("/b/Plain Face.TTF"),
                                           withNames({{3, 1, 0x0409, 1, QStringLiteral("Other Family")}}));
        // "Plain Face.TTF" is already taken in the fonts directory, so the copy becomes "Plain
        // Face (2).TTF", and the first file keeps its eight x bytes.
        const QVariantMap second = blockingWait(SubtitleStyleService::importCustomFont(sameName));
        QCOMPARE(second.value(QStringLiteral("fontFamily")).toString(), QStringLiteral("Other Family"));
        QCOMPARE(QFileInfo(second.value(QStringLiteral("path")).toString()).fileName(),
                 QStringLiteral("Plain Face (2).TTF"));
        QCOMPARE(readFile(first.value(QStringLiteral("path")).toString()), QByteArray(8, 'x'));

        // Returns the AppError message, or an empty string when the import succeeds.
        const auto failure = [](const QString& path) {
            try {
                blockingWait(SubtitleStyleService::importCustomFont(path));
            } catch (const AppError& error) {
                return error.message();
            }
            return QString();
        };
        // A missing file and a .woff extension each fail with their own message.
        QCOMPARE(failure(dir + QStringLiteral("/missing.ttf")), QStringLiteral("Font file does not exist"));
        QCOMPARE(failure(writeFile(dir + QStringLiteral("/font.woff"), "x")),
                 QStringLiteral("Unsupported font format. Only TTF, OTF, TTC are supported."));

        // Listing drops rows whose file has gone.
        QFile::remove(first.value(QStringLiteral("path")).toString());
        // With the first font's file deleted, the listing has only Other Family, and the database
        // also holds a single row afterwards.
        const QList<QVariantMap> rows = blockingWait(SubtitleStyleService::getCustomFonts());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(QStringLiteral("font_family")).toString(), QStringLiteral("Other Family"));
        QCOMPARE(blockingWait(DatabaseService::getAllCustomFonts()).size(), 1);
    }

    // Each of the 41 updates from 20 to 60 emits changed at once, but nothing is stored until
    // kSaveDelayMs passes with no update. At half that delay the store is still empty; then it
    // catches up with the last size, 60.
    void providerSavesAfterQuiet() {
        SubtitleStyleProvider provider;
        blockingWait(provider.initialize());
        QSignalSpy changes(&provider, &SubtitleStyleProvider::changed);
        for (int size = 20; size <= 60; ++size)
            provider.updateStyle({.fontSize = double(size)});
        QCOMPARE(changes.count(), 41);
        QCOMPARE(storedStyle(), QString());
        QTest::qWait(SubtitleStyleProvider::kSaveDelayMs / 2);
        QCOMPARE(storedStyle(), QString());
        QTRY_COMPARE(storedStyle(), provider.currentStyle().toJsonText());
        QCOMPARE(provider.currentStyle().fontSize, 60.0);

        // Out of range: drawn, not stored, and the message shown.
        provider.updateStyle({.fontSize = 200});
        QCOMPARE(provider.fontSize(), 200.0);
        QTRY_COMPARE(provider.errorMessage(),
                     std::optional<QString>(QStringLiteral("字体大小必须在10-150之间")));
        QVERIFY(storedStyle().contains(QLatin1String("\"fontSize\":60")));
        // resetToDefault clears the message and stores the default with no wait, as the next check
        // runs without QTRY.
        provider.resetToDefault();
        QCOMPARE(provider.errorMessage(), std::nullopt);
        QCOMPARE(storedStyle(), SubtitleStyle::defaultStyle().toJsonText());

        // Each toggle flips one flag; underline toggled twice ends off.
        provider.toggleBold();
        provider.toggleUnderline();
        provider.toggleUnderline();
        QVERIFY(provider.isBold() && !provider.isUnderline() && !provider.isItalic());
    }

    void providerFonts() {
        // A custom "Arial" takes the built-in entry's place.
        const QString arialFile = writeFile(m_files.filePath(QStringLiteral("fonts/arial-copy.ttf")),
                                            withNames({{3, 1, 0x0409, 1, QStringLiteral("Arial")}}));
        blockingWait(SubtitleStyleService::importCustomFont(arialFile));
        SubtitleStyleProvider provider;
        blockingWait(provider.initialize());
        const QVariantList all = provider.getAllAvailableFonts();
        // Thirteen entries in all. The imported Arial sits at index 2 with isBuiltIn false and a
        // positive database id, taking the built-in entry's place rather than adding a second
        // Arial.
        QCOMPARE(all.size(), 13);
        QCOMPARE(all[2].toMap().value(QStringLiteral("font_family")).toString(), QStringLiteral("Arial"));
        QCOMPARE(all[2].toMap().value(QStringLiteral("isBuiltIn")).toBool(), false);
        QVERIFY(all[2].toMap().value(QStringLiteral("id")).toLongLong() > 0);

        // Selecting a font whose row has gone still takes its name and id.
        blockingWait(provider.selectFont(QStringLiteral("Vanished"), 999));
        QCOMPARE(provider.currentStyle().customFontId, 999);
        blockingWait(provider.selectFont(QStringLiteral("Arial"), std::nullopt));
        QCOMPARE(provider.currentStyle().customFontId, std::nullopt);
    }
};

QTEST_MAIN(TestSubtitleStyle)
#include "tst_subtitle_style.moc"
