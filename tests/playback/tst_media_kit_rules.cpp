#include "mpv/media_kit_player_controller.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<HeaderMap>)

namespace {

HeaderMap headers(std::initializer_list<std::pair<const char*, const char*>> entries) {
    HeaderMap map;
    for (const auto& [name, value] : entries)
        map.insert(QString::fromUtf8(name), QString::fromUtf8(value));
    return map;
}

} // namespace

// The engine-independent rules of the mpv controller; the engine itself is
// tested in tst_media_kit_player.
class TestMediaKitRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void urlHeaderSuffixes_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("clean");
        QTest::addColumn<std::optional<HeaderMap>>("expected");

        const std::optional<HeaderMap> none;
        QTest::newRow("no bar") << "http://h/a.m3u8?x=1"
                                << "http://h/a.m3u8?x=1" << none;
        QTest::newRow("user agent and referer, names normalised")
            << "http://h/a.m3u8|user-agent=Foo|referer=R"
            << "http://h/a.m3u8" << std::optional(headers({{"User-Agent", "Foo"}, {"Referer", "R"}}));
        QTest::newRow("value with an equals sign is dropped")
            << "http://h/a|X-Token=a=b|Origin=O"
            << "http://h/a" << std::optional(headers({{"Origin", "O"}}));
        QTest::newRow("blanks trimmed, origin normalised")
            << "http://h/a| origin = O "
            << "http://h/a" << std::optional(headers({{"Origin", "O"}}));
        QTest::newRow("other names keep their case, later wins")
            << "http://h/a|X-Key=1|REFERER=one|Referer=two|X-Key=2"
            << "http://h/a" << std::optional(headers({{"X-Key", "2"}, {"Referer", "two"}}));
        QTest::newRow("pieces without a value, bar only") << "http://h/a|novalue|"
                                                          << "http://h/a" << none;
    }

    void urlHeaderSuffixes() {
        QFETCH(QString, url);
        QFETCH(QString, clean);
        QFETCH(std::optional<HeaderMap>, expected);

        const auto parsed = MediaKitPlayerController::_parseUrl(url);

        QCOMPARE(parsed.cleanUrl, clean);
        QCOMPARE(parsed.headers.has_value(), expected.has_value());
        if (expected)
            QCOMPARE(parsed.headers->entries(), expected->entries());
    }

    void timeline_data() {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("dvr");

        const qint64 day = 86400000;
        QTest::newRow("live, 10 s behind the end") << day + 50000 << day + 60000 << true << false;
        QTest::newRow("live, 20 minutes behind the end") << day - 1140000 << day + 60000 << true << true;
        QTest::newRow("live, exactly 15 s behind") << day + 45000 << day + 60000 << true << false;
        QTest::newRow("exactly 24 hours is not live") << qint64(0) << day << false << false;
        QTest::newRow("two-hour film at the start") << qint64(0) << qint64(7200000) << false << false;
        QTest::newRow("two-hour film at the end") << qint64(7200000) << qint64(7200000) << false << false;
        QTest::newRow("unknown duration") << qint64(5000) << qint64(0) << false << false;
    }

    void timeline() {
        QFETCH(qint64, positionMs);
        QFETCH(qint64, durationMs);
        QFETCH(bool, live);
        QFETCH(bool, dvr);

        const TimelineInfo info = MediaKitPlayerController::timelineFor(positionMs, durationMs);

        QCOMPARE(info.isLive, live);
        QCOMPARE(info.isDvr, dvr);
        QCOMPARE(info.currentTime, positionMs / 1000.0);
        QCOMPARE(info.duration, durationMs / 1000.0);
        QCOMPARE(info.seekableEnd, durationMs / 1000.0);
        QCOMPARE(info.seekableStart, 0.0);
        QCOMPARE(info.presentationTimeOffset, 0.0);
    }
};

QTEST_GUILESS_MAIN(TestMediaKitRules)
#include "tst_media_kit_rules.moc"
