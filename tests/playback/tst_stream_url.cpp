/*
 * Checks how StreamUrl cuts a "|name=value" header suffix off a stream address, and how request()
 * merges those headers over ones passed in. Rows give the raw URL, the expected clean address and
 * the expected headers. No header at all is an empty optional rather than an empty map.
 */
#include "playback/stream_url.h"

#include <QTest>

// Lets std::optional<HeaderMap> serve as a QTest column type and a QFETCH target.
Q_DECLARE_METATYPE(std::optional<HeaderMap>)

namespace {

// Builds a HeaderMap from UTF-8 name/value pairs, inserted in the order given.
HeaderMap headers(std::initializer_list<std::pair<const char*, const char*>> entries) {
    HeaderMap map;
    for (const auto& [name, value] : entries)
        map.insert(QString::fromUtf8(name), QString::fromUtf8(value));
    return map;
}

// Compares presence first. Entries are compared only when headers are expected, so two empty
// optionals pass.
void compareHeaders(const std::optional<HeaderMap>& actual, const std::optional<HeaderMap>& expected) {
    QCOMPARE(actual.has_value(), expected.has_value());
    if (expected)
        QCOMPARE(actual->entries(), expected->entries());
}

} // namespace

class TestStreamUrl : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void headerSuffixes_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("clean");
        QTest::addColumn<std::optional<HeaderMap>>("expected");

        const std::optional<HeaderMap> none;
        QTest::newRow("no bar") << "http://h/a.m3u8?x=1"
                                << "http://h/a.m3u8?x=1" << none;
        // Lower-case user-agent and referer come out as User-Agent and Referer.
        QTest::newRow("user agent and referer, names normalised")
            << "http://h/a.m3u8|user-agent=Foo|referer=R"
            << "http://h/a.m3u8" << std::optional(headers({{"User-Agent", "Foo"}, {"Referer", "R"}}));
        // X-Token's value holds a second '=', so that whole pair is dropped and only Origin is
        // left.
        QTest::newRow("value with an equals sign is dropped")
            << "http://h/a|X-Token=a=b|Origin=O"
            << "http://h/a" << std::optional(headers({{"Origin", "O"}}));
        // Blanks around name and value are removed, and " origin " becomes Origin.
        QTest::newRow("blanks trimmed, origin normalised")
            << "http://h/a| origin = O "
            << "http://h/a" << std::optional(headers({{"Origin", "O"}}));
        // X-Key keeps its case and takes its later value, 2. REFERER is normalised, so Referer=two
        // replaces it, and the expected order follows where each name first appeared.
        QTest::newRow("other names keep their case, later wins")
            << "http://h/a|X-Key=1|REFERER=one|Referer=two|X-Key=2"
            << "http://h/a" << std::optional(headers({{"X-Key", "2"}, {"Referer", "two"}}));
        // Pieces without '=' and an empty piece after the trailing bar yield no header, so the
        // result is none.
        QTest::newRow("pieces without a value, bar only") << "http://h/a|novalue|"
                                                          << "http://h/a" << none;
    }

    void headerSuffixes() {
        QFETCH(QString, url);
        QFETCH(QString, clean);
        QFETCH(std::optional<HeaderMap>, expected);

        const StreamUrl parsed = StreamUrl::_parseUrl(url);

        QCOMPARE(parsed.cleanUrl, clean);
        compareHeaders(parsed.headers, expected);
    }

    void requestMergesUrlHeadersOverGivenOnes_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<HeaderMap>>("given");
        QTest::addColumn<std::optional<HeaderMap>>("expected");

        const std::optional<HeaderMap> none;
        // "junk" yields no URL header and nothing is given, so the result stays none.
        QTest::newRow("neither") << "http://h/a|junk" << none << none;
        QTest::newRow("empty given map is none") << "http://h/a" << std::optional(HeaderMap()) << none;
        // Given names keep their case; only names taken from the URL are normalised.
        QTest::newRow("given only") << "http://h/a" << std::optional(headers({{"user-agent", "F"}}))
                                    << std::optional(headers({{"user-agent", "F"}}));
        // Names are compared exactly: the factory's lower-case key stays beside the URL's.
        QTest::newRow("URL header added, same name replaced")
            << "http://h/a|user-agent=U|X-A=2"
            << std::optional(headers({{"user-agent", "F"}, {"User-Agent", "F2"}, {"X-A", "1"}}))
            << std::optional(headers({{"user-agent", "F"}, {"User-Agent", "U"}, {"X-A", "2"}}));
    }

    void requestMergesUrlHeadersOverGivenOnes() {
        QFETCH(QString, url);
        QFETCH(std::optional<HeaderMap>, given);
        QFETCH(std::optional<HeaderMap>, expected);

        const StreamUrl request = StreamUrl::request(url, given);

        QCOMPARE(request.cleanUrl, QStringLiteral("http://h/a"));
        compareHeaders(request.headers, expected);
    }
};

QTEST_GUILESS_MAIN(TestStreamUrl)
#include "tst_stream_url.moc"
