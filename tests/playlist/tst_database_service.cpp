/*
 * Tests DatabaseService against a real SQLite file at PathService's database path: opening and
 * upgrading files left at each older schema version, storing and listing sources, per-source
 * favourite and recent channel marks, custom fonts, and errors reaching callers. The service is
 * used through blockingWait on its asynchronous calls. Inspector opens a second named connection
 * to the same file, so a test can write old layouts behind the service and read the schema and
 * rows it leaves. init and cleanup reset the service around a fresh TestEnvironment, so each test
 * starts with no open database.
 */
#include "playlist/blocking_wait.h"
#include "playlist/database_service.h"
#include "shell/app_error.h"
#include "shell/path_service.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// Schemas of the files that older releases wrote.
const char* const kVersion1Sources =
    "CREATE TABLE m3u_sources (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
    "type INTEGER NOT NULL, content TEXT NOT NULL, cacheFilePath TEXT, cacheTime INTEGER, "
    "createdAt INTEGER NOT NULL, updatedAt INTEGER NOT NULL)";
// Version 2 adds userAgent, epgUrl and customHeaders to the version 1 table; the upgrade check
// below expects all three at version 4.
const char* const kVersion2Sources =
    "CREATE TABLE m3u_sources (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
    "type INTEGER NOT NULL, content TEXT NOT NULL, cacheFilePath TEXT, cacheTime INTEGER, "
    "createdAt INTEGER NOT NULL, updatedAt INTEGER NOT NULL, userAgent TEXT, epgUrl TEXT, "
    "customHeaders TEXT)";

// A connection of the test's own, beside the service's.
class Inspector {
public:
    // Registers the fixed connection name "inspector", so instances are used one at a time; an
    // open failure ends the run through qFatal.
    Inspector() {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspector"));
        db.setDatabaseName(PathService::getDatabasePath());
        if (!db.open())
            qFatal("cannot open the database file");
    }
    // Fetches the connection with open set to false, so closing never reopens it, then removes the
    // name so the next Inspector can register it again.
    ~Inspector() {
        QSqlDatabase::database(QStringLiteral("inspector"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("inspector"));
    }

    // Binds values positionally to the ? placeholders in order; a failing statement ends the run
    // with its SQL as the message.
    void exec(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("inspector")));
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            qFatal("%s", qPrintable(sql));
    }
    // Returns column index of every row as a string; a query that fails to run yields no rows and
    // so an empty list.
    QStringList column(const QString& sql, int index = 0) {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("inspector")));
        q.exec(sql);
        QStringList out;
        while (q.next())
            out.append(q.value(index).toString());
        return out;
    }
    // For an empty result, value(0) gives an empty string and toInt gives 0.
    int version() { return column(QStringLiteral("PRAGMA user_version")).value(0).toInt(); }
    // Each table_info row has the column name at index 1.
    QStringList columns(const QString& table) {
        return column(QStringLiteral("PRAGMA table_info(%1)").arg(table), 1);
    }
    // Ordering by name makes two schema snapshots comparable line by line.
    QStringList schema() { return column(QStringLiteral("SELECT sql FROM sqlite_master ORDER BY name")); }
};

M3USource source(const QString& name, qint64 createdMs) {
    const QDateTime created = QDateTime::fromMSecsSinceEpoch(createdMs);
    return M3USource(name, M3USourceType::onlineUrl, QStringLiteral("http://host/") + name,
                     {.createdAt = created, .updatedAt = created});
}

} // namespace

class TestDatabaseService : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    // Resets the service before creating the environment, and cleanup resets it before dropping
    // the environment, so the service releases the file first.
    void init() {
        DatabaseService::resetForTesting();
        m_env = std::make_unique<TestEnvironment>();
    }
    void cleanup() {
        DatabaseService::resetForTesting();
        m_env.reset();
    }

    // Row 0 means no file exists, so the service creates one from scratch.
    void opensAndUpgradesEveryVersion_data() {
        QTest::addColumn<int>("oldVersion");
        QTest::newRow("new file") << 0;
        QTest::newRow("version 1") << 1;
        QTest::newRow("version 2") << 2;
        QTest::newRow("version 3") << 3;
        QTest::newRow("version 4") << 4;
    }

    void opensAndUpgradesEveryVersion() {
        QFETCH(int, oldVersion);
        QStringList schemaBefore;
        // Lets the service write a current file, closes it, and takes a schema snapshot, so
        // reopening can be shown to leave the schema unchanged.
        if (oldVersion == 4) {
            blockingWait(DatabaseService::database());
            DatabaseService::resetForTesting();
            schemaBefore = Inspector().schema();
        } else if (oldVersion == 3) {
            // Written by the release before favourites: three sources and a font.
            QDir().mkpath(QFileInfo(PathService::getDatabasePath()).path());
            // Copies a stored version 3 file; the permissions are set so the service can upgrade
            // it in place.
            QVERIFY(QFile::copy(QStringLiteral(QUORVEL_TEST_DATA_DIR "/quorvel_player_v3.db"),
                                PathService::getDatabasePath()));
            QFile::setPermissions(PathService::getDatabasePath(), QFile::ReadOwner | QFile::WriteOwner);
            QCOMPARE(Inspector().version(), 3);
        } else if (oldVersion > 0) {
            // Builds the old table by hand with one row and stamps user_version, so the service
            // sees a file at that version.
            Inspector old;
            old.exec(QString::fromLatin1(oldVersion == 1 ? kVersion1Sources : kVersion2Sources));
            old.exec(
                QStringLiteral("INSERT INTO m3u_sources (name, type, content, cacheFilePath, cacheTime, "
                               "createdAt, updatedAt) VALUES ('Old', 1, 'http://old', '/c.m3u', 5, 10, 20)"));
            old.exec(QStringLiteral("PRAGMA user_version = %1").arg(oldVersion));
        }

        // This open runs whatever upgrade the file needs.
        blockingWait(DatabaseService::database());

        Inspector now;
        // Every starting version must end at version 4 with the same columns.
        QCOMPARE(now.version(), 4);
        const QStringList columns = now.columns(QStringLiteral("m3u_sources"));
        for (const char* name : {"userAgent", "epgUrl", "customHeaders"})
            QVERIFY2(columns.contains(QLatin1String(name)), name);
        QCOMPARE(now.columns(QStringLiteral("custom_fonts")),
                 QStringList({"id", "font_family", "file_name", "file_path", "created_at"}));
        // Both mark tables share the first four columns; the last is created_at for favourites and
        // played_at for recents.
        for (const char* table : {"favourite_channels", "recent_channels"})
            QCOMPARE(
                now.columns(QLatin1String(table)),
                QStringList({"id", "source_id", "channel_name", "group_title",
                             table == QByteArrayView("favourite_channels") ? "created_at" : "played_at"}));
        if (oldVersion == 4)
            QCOMPARE(now.schema(), schemaBefore);
        if (oldVersion == 3) {
            // Every row as that release stored it.
            const QList<M3USource> all = blockingWait(DatabaseService::getAllSources());
            QStringList described;
            for (const M3USource& s : all)
                described.append(QStringList{s.name(), QString::number(int(s.type())), s.content(),
                                             s.userAgent().value_or("-"), s.epgUrl().value_or("-"),
                                             s.customHeaders() ? s.customHeaders()->keys().join(u'+')
                                                               : QStringLiteral("-")}
                                     .join(u'|'));
            QCOMPARE(
                described,
                QStringList({"本地 列表|0|/home/user/lists/local.m3u|-|-|-",
                             "Online list|1|http://127.0.0.1:9/list.m3u|Agent/3|http://127.0.0.1:9/guide.xml|"
                             "Referer+X-Token",
                             "Pasted list|2|#EXTM3U\n#EXTINF:-1 group-title=\"News\",Evening\n"
                             "http://127.0.0.1:9/a.m3u8\n|-|-|-"}));
            QCOMPARE(all[1].customHeaders()->value(QStringLiteral("X-Token")), std::optional<QString>("abc"));
            const QList<QVariantMap> fonts = blockingWait(DatabaseService::getAllCustomFonts());
            QCOMPARE(fonts.size(), 1);
            QCOMPARE(fonts[0].value("font_family").toString(), QStringLiteral("Alpha Sans"));
            // The upgraded file takes marks for its old sources.
            blockingWait(DatabaseService::setFavouriteChannel(*all[0].id(), {"Evening", "News"}, true));
            QCOMPARE(blockingWait(DatabaseService::getFavouriteChannels(*all[0].id())).size(), 1);
        }
        if (oldVersion == 1 || oldVersion == 2) {
            const QList<M3USource> all = blockingWait(DatabaseService::getAllSources());
            QCOMPARE(all.size(), 1);
            QCOMPARE(all[0].name(), QStringLiteral("Old"));
            // The old integer cacheTime of 5 reads back as 5 ms since the epoch, so old row values
            // survive the added columns.
            QCOMPARE(all[0].cacheTime()->toMSecsSinceEpoch(), 5);
            QVERIFY(!all[0].userAgent() && !all[0].epgUrl() && !all[0].customHeaders());
        }
    }

    void sourcesRoundTripNewestFirst() {
        HeaderMap headers;
        headers.insert(QStringLiteral("Referer"), QStringLiteral("http://r/"));
        headers.insert(QStringLiteral("X-A"), QStringLiteral("1"));
        // Quotes and SQL in values must stay values.
        const M3USource full(QStringLiteral("O'Brien\"; DROP TABLE m3u_sources; --"),
                             M3USourceType::textContent, QStringLiteral("#EXTM3U"),
                             {.id = 99,
                              .cacheFilePath = QStringLiteral("/cache/x.m3u"),
                              .cacheTime = QDateTime::fromMSecsSinceEpoch(1'700'000'000'001),
                              .userAgent = QStringLiteral("UA"),
                              .epgUrl = QStringLiteral("http://g/"),
                              .customHeaders = headers,
                              .createdAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123),
                              .updatedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'456)});
        // The id carried by the source is not stored; the database assigns its own.
        const qint64 first = blockingWait(DatabaseService::insertSource(full));
        QVERIFY(first != 99);
        // Same creation time: the later insert still lists first.
        const qint64 second = blockingWait(DatabaseService::insertSource(source("b", 1'700'000'000'123)));
        const qint64 third = blockingWait(DatabaseService::insertSource(source("c", 1'600'000'000'000)));

        const QList<M3USource> all = blockingWait(DatabaseService::getAllSources());
        QCOMPARE(all.size(), 3);
        QCOMPARE(*all[0].id(), second);
        QCOMPARE(*all[1].id(), first);
        QCOMPARE(*all[2].id(), third);
        // All fields except the id come back as given, including a name with quotes and SQL text.
        QVariantMap expected = full.toMap();
        expected[QStringLiteral("id")] = first;
        QCOMPARE(all[1].toMap(), expected);

        // A Nullable holding an empty map stores an empty header map, not an absent one, as the
        // check on stored below confirms.
        const M3USource renamed = all[1].copyWith(
            {.name = QStringLiteral("Renamed"), .customHeaders = Nullable<HeaderMap>{HeaderMap()}});
        // Taken before the update, because updatedAt is stamped by updateSource and not taken from
        // the copied source.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(blockingWait(DatabaseService::updateSource(renamed)), 1);
        const std::optional<M3USource> stored = blockingWait(DatabaseService::getSourceById(first));
        QVERIFY(stored);
        QCOMPARE(stored->name(), QStringLiteral("Renamed"));
        QVERIFY(stored->customHeaders() && stored->customHeaders()->isEmpty());
        QCOMPARE(stored->createdAt(), full.createdAt());
        QVERIFY(stored->updatedAt().toMSecsSinceEpoch() >= before);

        QCOMPARE(blockingWait(DatabaseService::deleteSource(first)), 1);
        QVERIFY(!blockingWait(DatabaseService::getSourceById(first)));
        // Updating or deleting an id that is gone reports 0 rows instead of throwing.
        QCOMPARE(blockingWait(DatabaseService::updateSource(renamed)), 0);
        QCOMPARE(blockingWait(DatabaseService::deleteSource(first)), 0);
        QCOMPARE(blockingWait(DatabaseService::getAllSources()).size(), 2);
    }

    // Marks are kept per source, by name and group title.
    void favouriteAndRecentChannelsPerSource() {
        const qint64 a = blockingWait(DatabaseService::insertSource(source("a", 1)));
        const qint64 b = blockingWait(DatabaseService::insertSource(source("b", 2)));
        const auto names = [](const QList<ChannelMark>& marks) {
            QStringList out;
            for (const ChannelMark& m : marks)
                out.append(m.name + u'/' + m.group);
            return out;
        };

        // Starring order; starring again keeps the place; the same name in
        // another group is another channel.
        for (const ChannelMark& m : QList<ChannelMark>{{"One", "News"}, {"Two", ""}, {"One", "Films"}})
            blockingWait(DatabaseService::setFavouriteChannel(a, m, true));
        // Starring One/News again leaves it first; unstarring it, unstarring an unknown mark, then
        // starring it again moves it to the end.
        blockingWait(DatabaseService::setFavouriteChannel(a, {"One", "News"}, true));
        blockingWait(DatabaseService::setFavouriteChannel(b, {"Other", "News"}, true));
        QCOMPARE(names(blockingWait(DatabaseService::getFavouriteChannels(a))),
                 QStringList({"One/News", "Two/", "One/Films"}));
        blockingWait(DatabaseService::setFavouriteChannel(a, {"One", "News"}, false));
        blockingWait(DatabaseService::setFavouriteChannel(a, {"Unknown", "News"}, false));
        blockingWait(DatabaseService::setFavouriteChannel(a, {"One", "News"}, true));
        QCOMPARE(names(blockingWait(DatabaseService::getFavouriteChannels(a))),
                 QStringList({"Two/", "One/Films", "One/News"}));

        // The last 20 played, newest first; playing one again moves it to the front.
        for (int i = 1; i <= 25; ++i)
            blockingWait(DatabaseService::addRecentChannel(a, {QStringLiteral("C%1").arg(i), "G"}));
        blockingWait(DatabaseService::addRecentChannel(a, {"C10", "G"}));
        blockingWait(DatabaseService::addRecentChannel(b, {"C1", "G"}));
        QStringList expected{"C10/G"};
        // Traces 25 plays of C1..C25, then C10 again: C10 comes first, followed by C25 down to C6
        // without C10 (19 names), which makes 20, so C1..C5 drop out; b's C1 is kept apart.
        for (int i = 25; i >= 6; --i)
            if (i != 10)
                expected.append(QStringLiteral("C%1/G").arg(i));
        QCOMPARE(names(blockingWait(DatabaseService::getRecentChannels(a))), expected);
        // Counts rows directly, showing that entries beyond 20 are removed from the table, not
        // just left out of the query.
        QCOMPARE(Inspector().column(
                     QStringLiteral("SELECT COUNT(*) FROM recent_channels WHERE source_id = %1").arg(a)),
                 QStringList{"20"});

        // A deleted source takes its marks along; the other source keeps its own.
        QCOMPARE(blockingWait(DatabaseService::deleteSource(a)), 1);
        QVERIFY(blockingWait(DatabaseService::getFavouriteChannels(a)).isEmpty());
        QVERIFY(blockingWait(DatabaseService::getRecentChannels(a)).isEmpty());
        // The one favourite left is b's Other/News.
        QCOMPARE(Inspector().column(QStringLiteral("SELECT COUNT(*) FROM favourite_channels")),
                 QStringList{"1"});
        QCOMPARE(names(blockingWait(DatabaseService::getRecentChannels(b))), QStringList{"C1/G"});
    }

    void customFontsNewestFirst() {
        const qint64 a = blockingWait(DatabaseService::insertCustomFont("a.ttf", "/fonts/a.ttf", "Alpha"));
        const qint64 b = blockingWait(DatabaseService::insertCustomFont("b.otf", "/fonts/b.otf", "Beta"));
        const QList<QVariantMap> all = blockingWait(DatabaseService::getAllCustomFonts());
        QCOMPARE(all.size(), 2);
        // b was inserted later, so it is listed first.
        QCOMPARE(all[0].value("id").toLongLong(), b);
        QCOMPARE(all[1].value("font_family").toString(), QStringLiteral("Alpha"));
        QCOMPARE(all[1].value("file_name").toString(), QStringLiteral("a.ttf"));
        QCOMPARE(all[1].value("file_path").toString(), QStringLiteral("/fonts/a.ttf"));
        QVERIFY(all[1].value("created_at").toLongLong() > 0);

        QCOMPARE(blockingWait(DatabaseService::getCustomFontById(a))->value("font_family").toString(),
                 "Alpha");
        QCOMPARE(blockingWait(DatabaseService::deleteCustomFont(a)), 1);
        QVERIFY(!blockingWait(DatabaseService::getCustomFontById(a)));
        // Deleting a font that is already gone reports 0.
        QCOMPARE(blockingWait(DatabaseService::deleteCustomFont(a)), 0);
    }

    void failuresReachTheCaller() {
        {
            // Overwrites the file with 4096 'x' bytes, which SQLite cannot open as a database.
            QFile damaged(PathService::getDatabasePath());
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write(QByteArray(4096, 'x'));
        }
        QVERIFY_THROWS_EXCEPTION(AppError, blockingWait(DatabaseService::getAllSources()));

        // A failed open is tried again by the next call.
        QVERIFY(QFile::remove(PathService::getDatabasePath()));
        blockingWait(DatabaseService::database());

        blockingWait(DatabaseService::insertSource(source("good", 1)));
        // Writes a row behind the service whose customHeaders is not valid JSON; reading all
        // sources must throw instead of skipping that row.
        Inspector().exec(
            QStringLiteral("INSERT INTO m3u_sources (name, type, content, customHeaders, createdAt, "
                           "updatedAt) VALUES ('bad', 1, 'x', '{not json', 2, 2)"));
        QVERIFY_THROWS_EXCEPTION(AppError, blockingWait(DatabaseService::getAllSources()));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDatabaseService)
#include "tst_database_service.moc"
