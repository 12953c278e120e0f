/*
 * Tests M3U playlist reading and the merging of entries into channels with routes. Each text is
 * read two ways: as a whole QString by M3UParser::parseWithMetadata, and as UTF-8 bytes fed to
 * M3UPlaylistReader. Both ways must give the same entries and guide address. describe flattens
 * every entry or merged channel into one string, so a whole expected list compares in a single
 * QCOMPARE. Data rows pin down the rules for #EXTM3U, #EXTINF, #EXTVLCOPT, #KODIPROP and address
 * lines. Further slots cover input in pieces, the shared text storage of UTF-8 entries, merging on
 * the caller's or a background thread, and percent-escape errors.
 */
#include "playlist/background_merger.h"
#include "playlist/m3u_parser.h"
#include "playlist/m3u_playlist_reader.h"
#include "playlist/m3u_worker.h"
#include "shell/app_error.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// "name|id|url" then the fields that are set: logo, group, streamType when
// "mpd", licence type and key, headers in order.
QString describe(const M3UChannel& e) {
    QString out = e.name + u'|' + e.id + u'|' + e.url;
    if (e.logo)
        out += u" logo="_s + *e.logo;
    if (!e.group.isEmpty())
        out += u" group="_s + e.group;
    // Only a non-default type is printed; the rows expect "mpd" here.
    if (e.streamType != u"hls")
        out += u' ' + e.streamType;
    if (e.licenseType)
        out += u" type="_s + *e.licenseType;
    if (e.licenseKey)
        out += u" key="_s + *e.licenseKey;
    // Headers print in the order the entry holds them, so rows also check that order, e.g.
    // Referer, Origin, User-Agent.
    if (e.headers) {
        QStringList pairs;
        for (const auto& [name, value] : *e.headers)
            pairs.append(name + u": "_s + value);
        out += u" {"_s + pairs.join(u", "_s) + u'}';
    }
    return out;
}

QStringList describe(const QList<M3UChannel>& entries) {
    QStringList out;
    for (const M3UChannel& e : entries)
        out.append(describe(e));
    return out;
}

// "group/name: url, url"
QStringList describe(const QList<ChannelWithRoutes>& channels) {
    QStringList out;
    for (const ChannelWithRoutes& c : channels) {
        QStringList urls;
        for (int i = 0; i < c.routes.size(); ++i)
            urls.append(c.routes[i].index == i + 1 ? c.routes[i].channel.url : u"misnumbered"_s);
        out.append(c.group + u'/' + c.name + u" ("_s + c.id + u"): "_s + urls.join(u", "_s));
    }
    return out;
}

QList<M3UChannel> parsed(const QString& text) {
    return M3UParser::parseWithMetadata(text).channels;
}

// The text read as UTF-8 bytes, in pieces of `size` bytes.
M3UParseResult parsedAsUtf8(const QString& text, qsizetype size = 1 << 20) {
    const QByteArray bytes = text.toUtf8();
    M3UParseResult result;
    M3UPlaylistReader reader([&](M3UChannel&& e) { result.channels.append(std::move(e)); });
    for (qsizetype at = 0; at < bytes.size(); at += size)
        reader.appendUtf8(QByteArrayView(bytes).sliced(at, std::min(size, bytes.size() - at)));
    // Many texts end without a line break, and their last address line must still yield an entry
    // once finish() is called.
    reader.finish();
    result.epgUrl = reader.epgUrl();
    return result;
}

} // namespace

class TestM3UParser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void guideAddress_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("epgUrl"); // null: none
        QTest::newRow("none") << u"#EXTM3U\n"_s << QString();
        // Each later #EXTM3U line that has an address replaces the earlier one, even after
        // entries.
        QTest::newRow("later header line replaces")
            << u"#EXTM3U url-tvg=\"a\"\n#EXTINF:-1,X\nhttp://x\n#EXTM3U x-tvg-url=\"b\""_s << u"b"_s;
        QTest::newRow("later line without address keeps")
            << u"#EXTM3U tvg-url=\"a\"\n#EXTM3U x=\"b\""_s << u"a"_s;
        QTest::newRow("prefix is case-sensitive") << u"#extm3u tvg-url=\"a\""_s << QString();
        QTest::newRow("attribute ignores case") << u"#EXTM3U TVG-URL=\"a\""_s << u"a"_s;
        QTest::newRow("prefix needs no blank") << u"#EXTM3Utvg-url=\"a\""_s << u"a"_s;
        QTest::newRow("blanks around =, comma in value")
            << u"#EXTM3U x-tvg-url \u00A0= \t\"a,b\""_s << u"a,b"_s;
        // The attribute match allows only the pattern blanks around `=`, and U+0085 is not one of
        // them.
        QTest::newRow("U+0085 is no blank") << u"#EXTM3U tvg-url=\u0085\"a\""_s << QString();
        QTest::newRow("empty value, later one matches")
            << u"#EXTM3U x-tvg-url=\"\" url-tvg=\"b\""_s << u"b"_s;
        QTest::newRow("unclosed") << u"#EXTM3U tvg-url=\"a"_s << QString();
        QTest::newRow("first of several") << u"#EXTM3U url-tvg=\"a\" x-tvg-url=\"b\""_s << u"a"_s;
        QTest::newRow("value crosses a carriage return") << u"#EXTM3U tvg-url=\"a\rb\""_s << u"a\rb"_s;
        // The attribute names match without regard to case only in ASCII, so U+0131 never counts
        // as `l`.
        QTest::newRow("non-ASCII letter does not fold") << u"#EXTM3U tvg-ur\u0131=\"a\""_s << QString();
    }

    void guideAddress() {
        QFETCH(QString, text);
        QFETCH(QString, epgUrl);
        // The same expectation is checked on both reading paths.
        for (const M3UParseResult& result : {M3UParser::parseWithMetadata(text), parsedAsUtf8(text)}) {
            QCOMPARE(result.epgUrl.has_value(), !epgUrl.isNull());
            if (result.epgUrl)
                QCOMPARE(*result.epgUrl, epgUrl);
        }
    }

    void entries_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("entries");

        // #EXTINF
        QTest::newRow("attributes and name")
            << u"#EXTM3U\n#EXTINF:-1 tvg-id=\"c1\" tvg-logo=\"http://l/1.png\" group-title=\"News\",CCTV 1\nhttp://s/1"_s
            << QStringList{u"CCTV 1|c1|http://s/1 logo=http://l/1.png group=News"_s};
        // Greedy attribute text means the name follows the last comma that has something after it;
        // the U+3000 and space after that comma are skipped. Without tvg-id the id takes the name.
        QTest::newRow("name after the last comma, blanks skipped")
            << u"#EXTINF:-1 group-title=\"a,b\",News,\u3000 Sports\nhttp://s"_s
            << QStringList{u"Sports|Sports|http://s group=a,b"_s};
        // The name needs at least one character, so matching backs off to the first comma and
        // "News," becomes the name.
        QTest::newRow("comma ending the line is part of the name")
            << u"#EXTINF:-1,News,\nhttp://s"_s << QStringList{u"News,|News,|http://s"_s};
        // With nothing after the only comma the line fails to match, so the previous #EXTINF still
        // applies to the next address.
        QTest::newRow("only comma ends the line: ignored, earlier info stays")
            << u"#EXTINF:-1,Kept\n#EXTINF:-1 tvg-id=\"x\",\nhttp://s"_s
            << QStringList{u"Kept|Kept|http://s"_s};
        QTest::newRow("U+0085 after the comma is kept")
            << u"#EXTINF:-1,\u0085Name\nhttp://s"_s << QStringList{u"\u0085Name|\u0085Name|http://s"_s};
        // The duration is an optional minus and digits directly after the colon. "12.5" passes as
        // 12, with ".5" as attribute text; "+1", "-", an empty duration and " 5" fail, so C to F
        // are dropped.
        QTest::newRow("duration forms") << u"#EXTINF:0,A\nhttp://a\n#EXTINF:12.5,B\nhttp://"
                                           u"b\n#EXTINF:+1,C\nhttp://c\n#EXTINF:-,D\nhttp://d\n"
                                           u"#EXTINF:,E\nhttp://e\n#EXTINF: 5,F\nhttp://f"_s
                                        << QStringList{u"A|A|http://a"_s, u"B|B|http://b"_s};
        // A first "#EXTINF:x" that fails does not stop a later "#EXTINF:" in the same line from
        // matching.
        QTest::newRow("searched, not anchored")
            << u"#EXTINF:x #EXTINF:-1 tvg-id=\"i\",N\nhttp://s"_s << QStringList{u"N|i|http://s"_s};
        QTest::newRow("attributes after the name are part of it")
            << u"#EXTINF:-1,N tvg-id=\"x\"\nhttp://s"_s
            << QStringList{u"N tvg-id=\"x\"|N tvg-id=\"x\"|http://s"_s};
        // The last occurrence of an attribute wins. An empty tvg-logo leaves no logo, but an empty
        // tvg-id gives an empty id rather than the name.
        QTest::newRow("empty or repeated attributes")
            << u"#EXTINF:-1 tvg-id=\"\" tvg-logo=\"\" group-title=\"\" group-title = \"G2\" tvg-logo=\"L\" "
               u"tvg-logo=\"\",N\nhttp://s"_s
            << QStringList{u"N||http://s group=G2"_s};
        QTest::newRow("attribute names: ASCII word characters and dashes only")
            << u"#EXTINF:-1 xtvg-id=\"a\" tvg-id=\"b\" é tvg-logo\u00A0=\u3000\"c\" grou\u00FFp-title=\"d\",N\nhttp://s"_s
            << QStringList{u"N|b|http://s logo=c"_s};
        // A quote without a closing quote yields no attribute, and the comma after it still splits
        // off the name.
        QTest::newRow("unclosed quote swallows nothing")
            << u"#EXTINF:-1 tvg-id=\"a\" tvg-logo=\"b,N\nhttp://s"_s << QStringList{u"N|a|http://s"_s};
        // The name may not contain a carriage return and must reach the end of the line, so the
        // line is ignored.
        QTest::newRow("name stops at no line terminator: line ignored")
            << u"#EXTINF:-1,Kept\n#EXTINF:-1,A\rB\nhttp://s"_s << QStringList{u"Kept|Kept|http://s"_s};
        QTest::newRow("terminator inside the blanks after the comma")
            << u"#EXTINF:-1,A,\u2028 B\nhttp://s"_s << QStringList{u"B|B|http://s"_s};
        // The attribute text cannot cross U+2029 to reach the comma, so the info line fails and
        // the address that follows has no entry.
        QTest::newRow("attribute text stops at a terminator")
            << u"#EXTINF:-1 tvg-id=\"i\"\u2029,A\nhttp://s"_s << QStringList{};

        // Header attributes, #EXTVLCOPT and pipe parameters
        QTest::newRow("header attributes in fixed order, empty kept")
            << u"#EXTINF:-1 http-user-agent=\"UA\" http-origin=\"\" http-referer=\"R\",N\nhttp://s"_s
            << QStringList{u"N|N|http://s {Referer: R, Origin: , User-Agent: UA}"_s};
        // Options given before the #EXTINF still apply. A later option replaces the value in its
        // existing position. The value is everything after the first `=`, leading space included.
        // "http-referrer" and network-caching set no header.
        QTest::newRow("vlc options before info, names ignore case, replaced in place")
            << u"#EXTVLCOPT:HTTP-User-Agent=UA1\n#EXTVLCOPT:network-caching=1000\n#EXTVLCOPT:http-referrer="
               u"X\n"
               u"#EXTINF:-1 http-referer=\"R\",N\n#EXTVLCOPT:http-user-agent= UA 2=x\nhttp://s"_s
            << QStringList{u"N|N|http://s {User-Agent:  UA 2=x, Referer: R}"_s};
        QTest::newRow("vlc option without value is ignored")
            << u"#EXTVLCOPT:http-referer=\n#EXTVLCOPT:=R\n#EXTINF:-1,N\nhttp://s"_s
            << QStringList{u"N|N|http://s"_s};
        // Parameters after the first `|` become headers and are cut from the address.
        QTest::newRow("pipe parameters")
            << u"#EXTINF:-1,N\nhttp://s/a.m3u8|user-agent=UA&referer=R"_s
            << QStringList{u"N|N|http://s/a.m3u8 {User-Agent: UA, Referer: R}"_s};
        // The blank before `|` stays in the address. Names and values are trimmed, and a value
        // keeps any later `=`. "x" and cookie set nothing. "cookie=c|referer=R" is a single piece,
        // so its second `|` adds no Referer.
        QTest::newRow("pipe: trimmed, case-free names, value keeps =, other pieces ignored")
            << u"#EXTINF:-1,N\nhttp://s | User-Agent = a=b &Origin=O&x&cookie=c|referer=R"_s
            << QStringList{u"N|N|http://s  {User-Agent: a=b, Origin: O}"_s};
        QTest::newRow("pipe without parameters")
            << u"#EXTINF:-1,N\nhttp://s|"_s << QStringList{u"N|N|http://s"_s};

        // #KODIPROP
        QTest::newRow("licence key makes dash")
            << u"#KODIPROP:inputstream.adaptive.license_type=clearkey\n"
               u"#KODIPROP:inputstream.adaptive.license_key=k1:v1=x\n#EXTINF:-1,N\nhttp://s/a.m3u8"_s
            << QStringList{u"N|N|http://s/a.m3u8 mpd type=clearkey key=k1:v1=x"_s};
        // Only lowercase "mpd" or "dash" set the type. A blank after the colon makes the key a
        // different one.
        QTest::newRow("manifest type dash or mpd, exactly")
            << u"#KODIPROP:inputstream.adaptive.manifest_type=mpd\n#EXTINF:-1,A\nhttp://a\n"
               u"#KODIPROP:inputstream.adaptive.manifest_type=dash\n#EXTINF:-1,B\nhttp://b\n"
               u"#KODIPROP:inputstream.adaptive.manifest_type=MPD\n#EXTINF:-1,C\nhttp://c\n"
               u"#KODIPROP: inputstream.adaptive.manifest_type=mpd\n#EXTINF:-1,D\nhttp://d"_s
            << QStringList{u"A|A|http://a mpd"_s, u"B|B|http://b mpd"_s, u"C|C|http://c"_s,
                           u"D|D|http://d"_s};
        QTest::newRow("address ending in .mpd alone stays hls")
            << u"#EXTINF:-1,N\nhttp://s/manifest.mpd"_s << QStringList{u"N|N|http://s/manifest.mpd"_s};
        // In the `&` form each piece is trimmed and then percent-decoded, with `+` left as is.
        // Pieces with no `=` or with a second one ("c", "b=2=3") are skipped.
        QTest::newRow("stream headers, & form, percent-decoded, + kept, bad pieces skipped")
            << u"#KODIPROP:inputstream.adaptive.stream_headers=User-Agent=My%20UA&x-Custom%2DId = a+b "
               u"&b=2=3&c\n"
               u"#EXTINF:-1,N\nhttp://s"_s
            << QStringList{u"N|N|http://s {User-Agent: My UA, x-Custom-Id: a+b}"_s};
        // Escapes decode as UTF-8 byte runs. The "%20" at the end of B's value survives as a space
        // because trimming comes before decoding.
        QTest::newRow("stream headers, & form decodes UTF-8 escapes")
            << u"#KODIPROP:inputstream.adaptive.stream_headers=A=%E4%B8%AD&B=\u6587%20\n#EXTINF:-1,N\nhttp://s"_s
            << QStringList{u"N|N|http://s {A: \u4E2D, B: \u6587 }"_s};
        // In the single form the whole value is one "name = value" pair, trimmed, with `=` and `%`
        // kept raw.
        QTest::newRow("stream headers, single form keeps = and %")
            << u"#KODIPROP:inputstream.adaptive.stream_headers= Referer = http://r/?a=b%20 \n#EXTINF:-1,N\nhttp://s"_s
            << QStringList{u"N|N|http://s {Referer: http://r/?a=b%20}"_s};
        // The `&` form is used only when later pieces also hold `=`. Here "b" has none, so the
        // whole text is one Referer value.
        QTest::newRow("stream headers, & without = in the second piece is the single form")
            << u"#KODIPROP:inputstream.adaptive.stream_headers=Referer=http://r/?a=1&b\n#EXTINF:-1,N\nhttp://s"_s
            << QStringList{u"N|N|http://s {Referer: http://r/?a=1&b}"_s};

        // Address lines
        QTest::newRow("address without info discards what was collected")
            << u"#KODIPROP:inputstream.adaptive.license_key=k\n#EXTVLCOPT:http-referer=R\nhttp://orphan\n"
               u"#EXTINF:-1,N\nhttp://s"_s
            << QStringList{u"N|N|http://s"_s};
        // Lines without "://" leave the pending #EXTINF and options in place for the next address.
        QTest::newRow("line without :// is skipped and clears nothing")
            << u"#EXTINF:-1,N\n#EXTVLCOPT:http-referer=R\nrelative/path.m3u8\nhttp://s"_s
            << QStringList{u"N|N|http://s {Referer: R}"_s};
        QTest::newRow("comment lines are skipped even with ://")
            << u"#EXTINF:-1,N\n#EXTGRP:http://g\n# http://x\nhttp://s"_s << QStringList{u"N|N|http://s"_s};
        QTest::newRow("every entry starts afresh")
            << u"#EXTINF:-1 group-title=\"G\" tvg-logo=\"L\",A\n#EXTVLCOPT:http-referer=R\nhttp://a\nrtmp://b"_s
            << QStringList{u"A|A|http://a logo=L group=G {Referer: R}"_s};

        // Lines
        QTest::newRow("BOM, CRLF, blanks, trimmed white space")
            << u"\uFEFF#EXTM3U\r\n\r\n  #EXTINF:-1 ,N\u0085\r\n\t http://s \u3000\r\n"_s
            << QStringList{u"N|N|http://s"_s};
        // A BOM is dropped only at the very start of the text.
        QTest::newRow("U+FEFF inside a line is kept")
            << u"#EXTINF:-1 tvg-id=\"\uFEFFi\" group-title=\"\uFEFFg\",N\nhttp://s\uFEFFx"_s
            << QStringList{u"N|\uFEFFi|http://s\uFEFFx group=\uFEFFg"_s};
        QTest::newRow("no final line break, NUL bytes kept")
            << u"#EXTINF:-1,N\u0000\nhttp://s\u0000x"_s << QStringList{u"N\u0000|N\u0000|http://s\u0000x"_s};
    }

    void entries() {
        QFETCH(QString, text);
        QFETCH(QStringList, entries);
        QCOMPARE(describe(parsed(text)), entries);
        QCOMPARE(describe(parsedAsUtf8(text).channels), entries);
    }

    // Text handed over in pieces gives the entries of the whole text.
    void piecesGiveTheSameEntries() {
        // Mixes CRLF and LF line ends and non-ASCII names. Piece sizes 1 to 7 split CR from LF
        // and, on the UTF-8 path, split multi-byte characters.
        const QString text =
            u"#EXTM3U x-tvg-url=\"g\"\r\n#EXTINF:-1 tvg-id=\"a\",A\r\n#EXTVLCOPT:http-referer=R\r\n"
            u"http://a|user-agent=U\r\n#EXTINF:-1,B\u00E9\u4E2D\nhttp://b"_s;
        const QStringList whole = describe(parsed(text));
        for (qsizetype size = 1; size <= 7; ++size) {
            QList<M3UChannel> entries;
            M3UPlaylistReader reader([&](M3UChannel&& e) { entries.append(std::move(e)); });
            for (qsizetype at = 0; at < text.size(); at += size)
                reader.append(QStringView(text).sliced(at, std::min(size, text.size() - at)));
            reader.finish();
            QCOMPARE(describe(entries), whole);
            QCOMPARE(reader.epgUrl(), std::optional<QString>(u"g"_s));
            QCOMPARE(describe(parsedAsUtf8(text, size).channels), whole);
        }
    }

    // Texts read from UTF-8 share one block per entry; each must still act as
    // a string of its own when changed, and outlive the others in any order.
    void entryTextsReadAsUtf8ActAlone() {
        const QString text = u"#EXTINF:-1 tvg-id=\"id\" tvg-logo=\"L\u4E2D\",Name\nhttp://u/1\n"_s;
        M3UChannel entry = parsedAsUtf8(text).channels.value(0);
        QCOMPARE(describe(entry), u"Name|id|http://u/1 logo=L\u4E2D"_s);
        // Each text is followed by a NUL even though the texts share one block.
        for (const QString* t : {&entry.name, &entry.id, &entry.url, &*entry.logo})
            QCOMPARE(t->utf16()[t->size()], u'\0');

        // Appending to a copy, or writing into id, must change only that string.
        QString name = entry.name;
        name.append(u"+more"_s);
        entry.id[0] = u'I';
        QCOMPARE(describe(entry), u"Name|Id|http://u/1 logo=L\u4E2D"_s);
        QCOMPARE(name, u"Name+more"_s);

        // The last holder of the block grows over the texts already dropped.
        QString url = std::exchange(entry.url, {});
        entry = {};
        name = {};
        url.append(u"/and/a/longer/tail"_s);
        url.prepend(u"<"_s);
        QCOMPARE(url, u"<http://u/1/and/a/longer/tail"_s);
        QCOMPARE(url.utf16()[url.size()], u'\0');
    }

    // Merged on its own thread, in batches, a playlist gives the channels the
    // merger gives in line; dropped half-way, it stops without waiting for more.
    void backgroundMergerMatchesTheMerger() {
        // Names are N plus i*7 % 3001, so names repeat across groups: i = 0, 3001 and 6002 all
        // give N0, in groups G0, G1 and G2.
        QList<M3UChannel> entries;
        for (int i = 0; i < 9000; ++i)
            entries.append(M3UChannel{.id = QString::number(i),
                                      .name = u"N"_s + QString::number(i * 7 % 3001),
                                      .url = u"http://s/"_s + QString::number(i),
                                      .group = u"G"_s + QString::number(i % 5)});
        BackgroundMerger background;
        // The loop copies each entry, so entries stays intact for the reference merge.
        for (M3UChannel entry : entries)
            background.add(std::move(entry));
        // takeChannels must return exactly what the merge on the caller's thread gives for the
        // same entries.
        QCOMPARE(describe(background.takeChannels()), describe(M3UParser::mergeChannelsToRoutes(entries)));

        // This merger is destroyed at the end of the slot without takeChannels; the slot has to
        // return for the test to finish.
        BackgroundMerger dropped;
        for (M3UChannel entry : entries)
            dropped.add(std::move(entry));
    }

    void malformedPercentEscapeFails_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // "%zz" has no hex digits, "%2" ends after one digit, and "%FF" decodes to bytes that are
        // not UTF-8.
        QTest::newRow("bad digits") << u"A=%zz&B=1"_s << u"Malformed percent escape \"%zz\""_s;
        QTest::newRow("cut off") << u"A=1&B=%2"_s << u"Malformed percent escape \"%2\""_s;
        QTest::newRow("not UTF-8") << u"A=%FF&B=1"_s << u"are not UTF-8"_s;
    }

    void malformedPercentEscapeFails() {
        QFETCH(QString, value);
        QFETCH(QString, message);
        const QString text =
            u"#KODIPROP:inputstream.adaptive.stream_headers="_s + value + u"\n#EXTINF:-1,N\nhttp://s"_s;
        for (const bool utf8 : {false, true}) {
            try {
                // Both paths must throw AppError; reaching QFAIL means no exception was thrown.
                utf8 ? parsedAsUtf8(text) : M3UParser::parseWithMetadata(text);
                QFAIL("no error");
            } catch (const AppError& error) {
                QVERIFY2(error.message().contains(message), qPrintable(error.message()));
            }
        }
    }

    void merge_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("channels");
        // Entries with the same group and name become one channel. It takes the first entry's id
        // ("a1") and keeps the routes in input order.
        QTest::newRow("same name in a group becomes routes, in first-seen order")
            << u"#EXTINF:-1 tvg-id=\"a1\" group-title=\"G\",A\nhttp://a1\n"
               u"#EXTINF:-1 group-title=\"G\",B\nhttp://b\n"
               u"#EXTINF:-1 tvg-id=\"a2\" tvg-logo=\"L\" group-title=\"G\",A\nhttp://a2"_s
            << QStringList{u"G/A (a1): http://a1, http://a2"_s, u"G/B (B): http://b"_s};
        // A missing group-title and an empty one are the same group. Channels are listed group by
        // group in first-seen group order, so G/B comes before H/a even though H/a appears
        // earlier.
        QTest::newRow("groups in first-seen order; no group is the group \"\"")
            << u"#EXTINF:-1,A\nhttp://1\n#EXTINF:-1 group-title=\"G\",A\nhttp://2\n"
               u"#EXTINF:-1 group-title=\"\",A\nhttp://3\n#EXTINF:-1 group-title=\"H\",a\nhttp://4\n"
               u"#EXTINF:-1 group-title=\"G\",B\nhttp://5"_s
            << QStringList{u"/A (A): http://1, http://3"_s, u"G/A (A): http://2"_s, u"G/B (B): http://5"_s,
                           u"H/a (a): http://4"_s};
    }

    void merge() {
        QFETCH(QString, text);
        QFETCH(QStringList, channels);
        const QList<M3UChannel> entries = parsed(text);
        const QList<ChannelWithRoutes> merged = M3UParser::mergeChannelsToRoutes(entries);
        QCOMPARE(describe(merged), channels);
        QCOMPARE(describe(M3UWorker::mergeChannelsInBackground(entries).result()), channels);
        // A merged channel's logo is its first route's logo. In the first row, channel A therefore
        // has no logo, although its second route has one.
        for (const ChannelWithRoutes& c : merged)
            QCOMPARE(c.logo, c.routes.first().channel.logo);
    }

    void groupsKeepInputOrder() {
        const QList<ChannelWithRoutes> channels = M3UParser::mergeChannelsToRoutes(
            parsed(u"#EXTINF:-1 group-title=\"B\",x\nhttp://1\n#EXTINF:-1,y\nhttp://2\n"
                   u"#EXTINF:-1 group-title=\"A\",z\nhttp://3\n#EXTINF:-1 group-title=\"B\",w\nhttp://4"_s));
        const ChannelGroups groups = M3UParser::groupByCategoryWithRoutes(channels);
        // Group keys keep first-seen order (B, "", A) rather than being sorted.
        QCOMPARE(groups.keys(), (QStringList{u"B"_s, u""_s, u"A"_s}));
        QCOMPARE(describe(groups.value(u"B"_s).value()),
                 (QStringList{u"B/x (x): http://1"_s, u"B/w (w): http://4"_s}));
    }
};

QTEST_GUILESS_MAIN(TestM3UParser)
#include "tst_m3u_parser.moc"
