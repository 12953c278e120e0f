/*
 * Qt tests that drive SourceForm through creating and editing M3U sources and check what
 * M3USourceService ends up storing. Each test gets a fresh TestEnvironment and reset database from
 * init and cleanup, then fills the form with beginCreate or beginEdit, setKind, setField and
 * header rows before calling submit. Results are checked through error(), submitting(), the
 * finished signal and sources read back from the service. A QAbstractItemModelTester watches the
 * header rows model during every form test, so any model-contract breach fails the test.
 */
#include "header_rows_model.h"
#include "playlist/blocking_wait.h"
#include "playlist/database_service.h"
#include "playlist/m3u_source_service.h"
#include "shell/settings_service.h"
#include "source_form.h"
#include "support/test_environment.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// Blocks on the asynchronous service call, so assertions see the stored state at that moment
// rather than a pending result.
QList<M3USource> allSources() {
    return blockingWait(M3USourceService::getAllSources());
}

} // namespace

class TestSourceForm : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;

    // Returns false when submit rejects the input at once; otherwise waits up to 5 s for finished.
    // The isEmpty check still passes if finished was emitted before wait() began listening.
    static bool submitAndWait(SourceForm& form) {
        QSignalSpy finished(&form, &SourceForm::finished);
        QSignalSpy error(&form, &SourceForm::errorChanged);
        if (!form.submit())
            return false;
        return finished.wait(5000) || !finished.isEmpty();
    }

private Q_SLOTS:
    // The environment is created before the database is reset and settings are initialised;
    // waiting on database() ensures it is open before the test body runs.
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        DatabaseService::resetForTesting();
        SettingsService::initialize();
        blockingWait(DatabaseService::database());
    }
    // Tears down in reverse order: the database is reset while the environment that init created
    // still exists.
    void cleanup() {
        DatabaseService::resetForTesting();
        m_env.reset();
    }

    // Each row expects the first validation failure only. "blank name first" also has an empty
    // address, which shows that the name is checked before the content. An unknown kind surfaces
    // as a generic "Operation failed:" message.
    void validationOrder_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("error");
        QTest::newRow("blank name first") << "url"
                                          << "   "
                                          << ""
                                          << "Please enter source name";
        QTest::newRow("local without file") << "local"
                                            << "A"
                                            << ""
                                            << "Please select a local file";
        QTest::newRow("url empty") << "url"
                                   << "A"
                                   << "  "
                                   << "Please enter URL";
        QTest::newRow("url ftp") << "url"
                                 << "A"
                                 << "ftp://host/list.m3u"
                                 << "Invalid URL format";
        QTest::newRow("url without scheme") << "url"
                                            << "A"
                                            << "host/list.m3u"
                                            << "Invalid URL format";
        QTest::newRow("text empty") << "text"
                                    << "A"
                                    << " \n "
                                    << "Please enter M3U text content";
        QTest::newRow("text not a playlist") << "text"
                                             << "A"
                                             << "http://a/b.ts"
                                             << "Invalid M3U format";
        QTest::newRow("unknown kind") << "tv"
                                      << "A"
                                      << ""
                                      << "Operation failed: Unknown source type";
    }

    void validationOrder() {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(QString, error);
        SourceForm form;
        const QAbstractItemModelTester rowsTester(form.headerRows(),
                                                  QAbstractItemModelTester::FailureReportingMode::QtTest);
        form.beginCreate();
        form.setKind(kind);
        form.setField("name", name);
        // Only the "text" kind reads its content from the "text" field; "url", "local" and unknown
        // kinds all use "address".
        form.setField(kind == "text" ? "text" : "address", content);
        form.submit();
        // Any validation failure must leave an error, no pending submission and an empty store, so
        // nothing is written.
        QCOMPARE(form.error(), error);
        QVERIFY(!form.submitting());
        QVERIFY(allSources().isEmpty());
    }

    // Expected results for the header rows: keys and values are trimmed, and blank-valued rows are
    // dropped. A duplicate key after trimming keeps its first position but the last value, so
    // "X-Token"=1 and " X-Token "=2 collapse to X-Token=2, listed before Referer.
    void createStoresTrimmedValuesAndCollectedHeaders() {
        SourceForm form;
        const QAbstractItemModelTester rowsTester(form.headerRows(),
                                                  QAbstractItemModelTester::FailureReportingMode::QtTest);
        form.beginCreate();
        form.setKind("url");
        form.setField("name", "  News  ");
        form.setField("address", "  http://127.0.0.1:1/list.m3u  ");
        // A whitespace-only user agent is expected to be stored as null, not as an empty string.
        form.setField("userAgent", "   ");
        form.setField("epgUrl", " http://127.0.0.1:1/epg.xml ");
        HeaderRowsModel* rows = form.headerRows();
        rows->addRow("X-Token", "1");
        rows->addRow("X-Empty", "  ");
        rows->addRow(" X-Token ", "2");
        rows->addRow(" Referer ", " http://r/ ");
        QSignalSpy finished(&form, &SourceForm::finished);
        QVERIFY(form.submit());
        // submitting() is already true right after a successful submit, before the save finishes.
        QVERIFY(form.submitting());
        QVERIFY(finished.wait(5000));
        // The finished signal carries the trimmed source name as its first argument.
        QCOMPARE(finished.first().first().toString(), QStringLiteral("News"));

        const QList<M3USource> stored = allSources();
        QCOMPARE(stored.size(), 1);
        const M3USource& source = stored.first();
        QCOMPARE(source.name(), QStringLiteral("News"));
        QCOMPARE(source.type(), M3USourceType::onlineUrl);
        QCOMPARE(source.content(), QStringLiteral("http://127.0.0.1:1/list.m3u"));
        QVERIFY(!source.userAgent());
        QCOMPARE(source.epgUrl(), QStringLiteral("http://127.0.0.1:1/epg.xml"));
        QVERIFY(source.customHeaders());
        QCOMPARE(source.customHeaders()->keys(), (QStringList{"X-Token", "Referer"}));
        QCOMPARE(source.customHeaders()->value("X-Token", {}), QStringLiteral("2"));
    }

    // When every header row is dropped, the stored headers are expected to be null rather than an
    // empty map.
    void rowsThatAllDropLeaveNoHeaders() {
        SourceForm form;
        const QAbstractItemModelTester rowsTester(form.headerRows(),
                                                  QAbstractItemModelTester::FailureReportingMode::QtTest);
        form.beginCreate();
        form.setKind("text");
        form.setField("name", "T");
        form.setField("text", "#EXTM3U\n#EXTINF:-1,A\nhttp://a/1.m3u8\n");
        // A key with an empty value counts as blank and is discarded.
        form.headerRows()->addRow("Name-Only", "");
        QVERIFY(submitAndWait(form));
        QVERIFY(!allSources().first().customHeaders());
    }

    void editKeepsCacheAndClearsWhatWasEmptied() {
        HeaderMap headers;
        headers.insert("A", "1");
        headers.insert("B", "2");
        M3USource created = blockingWait(M3USourceService::createSource(
            "Old", M3USourceType::onlineUrl, "http://127.0.0.1:1/a.m3u", QStringLiteral("UA"),
            QStringLiteral("http://127.0.0.1:1/e.xml"), headers));
        // Gives the stored source cache data that the form never shows, so the test can prove that
        // an edit does not overwrite it.
        created = created.copyWith({.cacheFilePath = Nullable<QString>{QStringLiteral("/tmp/none.m3u")},
                                    .cacheTime = Nullable<QDateTime>{QDateTime::currentDateTime()}});
        blockingWait(M3USourceService::updateSource(created));

        SourceForm form;
        const QAbstractItemModelTester rowsTester(form.headerRows(),
                                                  QAbstractItemModelTester::FailureReportingMode::QtTest);
        form.beginEdit(allSources().first());
        QVERIFY(form.editing());
        QCOMPARE(form.kind(), QStringLiteral("url"));
        QCOMPARE(form.title(), QStringLiteral("Edit Source"));
        QCOMPARE(form.property("address").toString(), QStringLiteral("http://127.0.0.1:1/a.m3u"));
        // Both stored headers, A and B, are loaded into the row model.
        QCOMPARE(form.headerRows()->count(), 2);

        form.setField("name", "New");
        form.setField("address", "http://127.0.0.1:1/b.m3u");
        // Clearing the user agent during an edit must store null rather than keep "UA".
        form.setField("userAgent", "");
        // Row 0 is "A", so only "B" should remain after saving.
        form.headerRows()->removeRow(0);
        QVERIFY(submitAndWait(form));

        const M3USource stored = allSources().first();
        QCOMPARE(stored.name(), QStringLiteral("New"));
        QCOMPARE(stored.content(), QStringLiteral("http://127.0.0.1:1/b.m3u"));
        QVERIFY(!stored.userAgent());
        QCOMPARE(stored.customHeaders()->keys(), QStringList{"B"});
        // Cache path, cache time and createdAt come through the edit unchanged even though the
        // form never set them.
        QCOMPARE(stored.cacheFilePath(), QStringLiteral("/tmp/none.m3u"));
        QVERIFY(stored.cacheTime());
        QCOMPARE(stored.createdAt(), created.createdAt());
    }

    // Without a typed name, the picked file's last path segment becomes the name with a lowercase
    // .m3u, .m3u8 or .txt suffix removed. "a.b.txt" loses only the final suffix, and an uppercase
    // ".M3U" is kept.
    void pickedFileNamesTheSourceOnlyWhenNameIsEmpty_data() {
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("m3u8 extension removed") << ""
                                                << "/data/lists/news.m3u8"
                                                << "news";
        QTest::newRow("txt extension removed") << ""
                                               << "/data/a.b.txt"
                                               << "a.b";
        QTest::newRow("case-sensitive") << ""
                                        << "/data/SPORT.M3U"
                                        << "SPORT.M3U";
        QTest::newRow("no slash") << ""
                                  << "list.m3u"
                                  << "list";
        QTest::newRow("typed name kept") << "Mine"
                                         << "/data/news.m3u"
                                         << "Mine";
    }

    void pickedFileNamesTheSourceOnlyWhenNameIsEmpty() {
        QFETCH(QString, typedName);
        QFETCH(QString, path);
        QFETCH(QString, name);
        SourceForm form;
        const QAbstractItemModelTester rowsTester(form.headerRows(),
                                                  QAbstractItemModelTester::FailureReportingMode::QtTest);
        form.beginCreate();
        form.setField("name", typedName);
        form.setPickedFile(path);
        QCOMPARE(form.property("name").toString(), name);
        // pickedFileName is the text after the last '/', for example "news.m3u8" from
        // "/data/lists/news.m3u8", or the whole string when there is no slash.
        QCOMPARE(form.pickedFileName(), path.section('/', -1));
    }
};

// Runs the tests with a non-GUI application object; including the moc output is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSourceForm)
#include "tst_source_form.moc"
