/*
 * Tests the M3USource record and the ChannelWithRoutes lookups. A source with every optional field
 * set is converted to a database row and back, and each field must survive. Single fields of that
 * row are then corrupted to show that fromMap throws AppError. copyWith is checked for keeping
 * omitted fields and for clearing a field given an empty Nullable. A channel with two routes
 * checks lookup by index, the default channel and the text forms.
 */
#include "playlist/channel_with_routes.h"
#include "playlist/m3u_source.h"
#include "shell/app_error.h"

#include <QTest>

class TestPlaylistRecords : public QObject {
    Q_OBJECT

    static M3USource fullSource() {
        // Inserted with X-Zeta before Alpha, so the JSON check below shows that insertion order is
        // kept rather than sorted.
        HeaderMap headers;
        headers.insert(QStringLiteral("X-Zeta"), QStringLiteral("1"));
        headers.insert(QStringLiteral("Alpha"), QStringLiteral("2"));
        const QDateTime created = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123);
        return M3USource(QStringLiteral("News"), M3USourceType::onlineUrl,
                         QStringLiteral("http://host/list.m3u"),
                         {.id = 7,
                          .cacheFilePath = QStringLiteral("/cache/m3u/a.m3u"),
                          .cacheTime = created.addSecs(60),
                          .userAgent = QStringLiteral("UA"),
                          .epgUrl = QStringLiteral("http://host/guide.xml"),
                          .customHeaders = headers,
                          .createdAt = created,
                          .updatedAt = created.addSecs(5)});
    }

private Q_SLOTS:
    void sourceRoundTripsThroughItsRow() {
        const M3USource source = fullSource();
        const QVariantMap row = source.toMap();
        // onlineUrl is stored as the integer 1.
        QCOMPARE(row.value("type").toInt(), 1);
        // Timestamps are stored as milliseconds since the epoch.
        QCOMPARE(row.value("createdAt").toLongLong(), 1'700'000'000'123LL);
        // Custom headers are stored as a JSON object in insertion order.
        QCOMPARE(row.value("customHeaders").toString(), QStringLiteral(R"({"X-Zeta":"1","Alpha":"2"})"));

        const M3USource back = M3USource::fromMap(row);
        QCOMPARE(back.id(), source.id());
        QCOMPARE(back.name(), source.name());
        QCOMPARE(back.type(), source.type());
        QCOMPARE(back.content(), source.content());
        QCOMPARE(back.cacheFilePath(), source.cacheFilePath());
        QCOMPARE(back.cacheTime(), source.cacheTime());
        QCOMPARE(back.userAgent(), source.userAgent());
        QCOMPARE(back.epgUrl(), source.epgUrl());
        QVERIFY(back.customHeaders() == source.customHeaders());
        QCOMPARE(back.createdAt(), source.createdAt());
        QCOMPARE(back.updatedAt(), source.updatedAt());
    }

    // An empty but present header map must come back present, not as absent.
    void emptyHeaderMapStaysAMap() {
        const M3USource source(QStringLiteral("a"), M3USourceType::textContent, QStringLiteral("#EXTM3U"),
                               {.customHeaders = HeaderMap()});
        const M3USource back = M3USource::fromMap(source.toMap());
        QVERIFY(back.customHeaders().has_value());
        QVERIFY(back.customHeaders()->isEmpty());
        // Fields never given stay absent after the round trip.
        QVERIFY(!back.id());
        QVERIFY(!back.cacheTime());
    }

    void badRowsFailToLoad_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        // Each row corrupts one field of an otherwise valid row: headers that are not an object, a
        // value that is not a string, text that is not JSON, and a type number outside the known
        // ones.
        QTest::newRow("headers not an object") << "customHeaders" << QVariant(QStringLiteral("[1]"));
        QTest::newRow("header value not text") << "customHeaders" << QVariant(QStringLiteral(R"({"a":1})"));
        QTest::newRow("headers not JSON") << "customHeaders" << QVariant(QStringLiteral("{"));
        QTest::newRow("unknown type") << "type" << QVariant(3);
    }

    void badRowsFailToLoad() {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QVariantMap row = fullSource().toMap();
        row.insert(field, value);
        QVERIFY_THROWS_EXCEPTION(AppError, M3USource::fromMap(row));
    }

    void copyWithKeepsOrReplaces() {
        const M3USource source = fullSource();
        // Fields left out of copyWith keep their values.
        const M3USource kept = source.copyWith({.name = QStringLiteral("Renamed")});
        QCOMPARE(kept.name(), QStringLiteral("Renamed"));
        QCOMPARE(kept.cacheFilePath(), source.cacheFilePath());
        QCOMPARE(kept.createdAt(), source.createdAt());

        // An empty Nullable clears the field, while a Nullable holding a value replaces it.
        const M3USource cleared = source.copyWith(
            {.cacheFilePath = Nullable<QString>{}, .userAgent = Nullable<QString>{QStringLiteral("B")}});
        QVERIFY(!cleared.cacheFilePath());
        QCOMPARE(cleared.userAgent(), QStringLiteral("B"));
        QCOMPARE(cleared.epgUrl(), source.epgUrl());
        // toText renders the enum qualified by its type name.
        QCOMPARE(toText(cleared.type()), QStringLiteral("M3USourceType.onlineUrl"));
    }

    void routesByIndex() {
        M3UChannel a{.id = "a", .name = "A", .url = "http://1", .streamType = "hls"};
        M3UChannel b = a;
        b.url = QStringLiteral("http://2");
        const ChannelWithRoutes channel{
            .id = "a", .name = "A", .group = "", .logo = {}, .routes = {{1, a}, {2, b}}};
        // Routes here are numbered from 1, so index 0 finds none.
        QVERIFY(!channel.getRouteByIndex(0));
        QCOMPARE(channel.getRouteByIndex(1)->url, QStringLiteral("http://1"));
        QCOMPARE(channel.getRouteByIndex(2)->url, QStringLiteral("http://2"));
        // The default channel here is the one on route 1.
        QCOMPARE(channel.defaultChannel().url, QStringLiteral("http://1"));
        QCOMPARE(channel.toString(), QStringLiteral("ChannelWithRoutes(id: a, name: A, group: , routes: 2)"));
        a.licenseKey = QStringLiteral("secret");
        // toString leaves the licence key out of its output.
        QVERIFY(!a.toString().contains(QStringLiteral("secret")));
    }
};

QTEST_GUILESS_MAIN(TestPlaylistRecords)
#include "tst_playlist_records.moc"
