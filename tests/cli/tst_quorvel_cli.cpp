/*
 * Runs the command-line tool as a child process through runCli on playlist files written into one
 * temporary directory, then checks its exit status, stdout and stderr byte for byte. printsJson
 * feeds each row's playlist to parse-m3u or merge-m3u and expects exact JSON on stdout with
 * nothing on stderr. failuresGoToStderr expects a non-zero status, empty stdout and a prefixed
 * message. Both test functions depend on write() and the shared m_dir.
 */
#include "support/cli_process.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One playlist covers an EPG URL in the header, a quoted name holding quotes, a user-agent option,
// a referer after a pipe in the URL, licence properties, a second entry with the same name and
// group but no tvg-id, and an entry with no attributes.
const QByteArray kPlaylist =
    "#EXTM3U url-tvg=\"http://guide/a.xml\"\n"
    "#EXTINF:-1 tvg-id=\"c1\" tvg-logo=\"http://l/1.png\" group-title=\"\xE6\x96\xB0\xE9\x97\xBB\","
    "CCTV \"1\"\n"
    "#EXTVLCOPT:http-user-agent=UA\n"
    "http://s/1.m3u8|referer=R\n"
    "#KODIPROP:inputstream.adaptive.license_type=clearkey\n"
    "#KODIPROP:inputstream.adaptive.license_key=k:v\n"
    "#EXTINF:-1 group-title=\"\xE6\x96\xB0\xE9\x97\xBB\",CCTV \"1\"\n"
    "http://s/2.mpd\n"
    "#EXTINF:-1,Other\n"
    "http://s/3\n";

// The same playlist in GBK ("新闻" is D0 C2 CE C5) and with a byte-order mark and CRLF.
QByteArray gbkPlaylist() {
    QByteArray bytes = kPlaylist;
    // Only the group bytes change, so the expected output stays kEntries and the CLI has to detect
    // the encoding to print the same UTF-8.
    return bytes.replace("\xE6\x96\xB0\xE9\x97\xBB", "\xD0\xC2\xCE\xC5");
}

QByteArray bomCrlfPlaylist() {
    QByteArray bytes = kPlaylist;
    // The expected output is still kEntries, so neither the mark nor the carriage returns may
    // reach any field.
    return "\xEF\xBB\xBF" + bytes.replace("\n", "\r\n");
}

const QByteArray kEntries =
    "{\"epgUrl\":\"http://guide/a.xml\",\"entries\":[\n"
    "{\"id\":\"c1\",\"name\":\"CCTV \\\"1\\\"\",\"url\":\"http://s/1.m3u8\",\"logo\":\"http://l/1.png\","
    "\"group\":\"\xE6\x96\xB0\xE9\x97\xBB\",\"streamType\":\"hls\",\"licenseType\":null,\"licenseKey\":null,"
    "\"headers\":{\"User-Agent\":\"UA\",\"Referer\":\"R\"}},\n"
    "{\"id\":\"CCTV \\\"1\\\"\",\"name\":\"CCTV \\\"1\\\"\",\"url\":\"http://s/2.mpd\",\"logo\":null,"
    "\"group\":\"\xE6\x96\xB0\xE9\x97\xBB\",\"streamType\":\"mpd\",\"licenseType\":\"clearkey\","
    "\"licenseKey\":\"k:v\","
    "\"headers\":null},\n"
    "{\"id\":\"Other\",\"name\":\"Other\",\"url\":\"http://s/"
    "3\",\"logo\":null,\"group\":\"\",\"streamType\":\"hls\","
    "\"licenseType\":null,\"licenseKey\":null,\"headers\":null}\n"
    "]}\n";

// The two entries sharing a name and group become one channel, which keeps the first entry's id
// and logo and holds their URLs as routes 1 and 2.
const QByteArray kChannels =
    "{\"channels\":[\n"
    "{\"id\":\"c1\",\"name\":\"CCTV "
    "\\\"1\\\"\",\"group\":\"\xE6\x96\xB0\xE9\x97\xBB\",\"logo\":\"http://l/1.png\","
    "\"routes\":[{\"index\":1,\"url\":\"http://s/1.m3u8\"},{\"index\":2,\"url\":\"http://s/2.mpd\"}]},\n"
    "{\"id\":\"Other\",\"name\":\"Other\",\"group\":\"\",\"logo\":null,\"routes\":[{\"index\":1,\"url\":"
    "\"http://s/3\"}]}\n"
    "]}\n";

} // namespace

class TestQuorvelCli : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // WriteOnly truncates, so each printsJson row that reuses list.m3u sees only its own bytes. A
    // failed open or a short write stops the run with qFatal rather than let the CLI read a stale
    // file.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void printsJson_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("parse utf-8") << "parse-m3u" << kPlaylist << kEntries;
        QTest::newRow("parse gbk") << "parse-m3u" << gbkPlaylist() << kEntries;
        QTest::newRow("parse bom crlf") << "parse-m3u" << bomCrlfPlaylist() << kEntries;
        QTest::newRow("merge utf-8") << "merge-m3u" << kPlaylist << kChannels;
        QTest::newRow("merge gbk") << "merge-m3u" << gbkPlaylist() << kChannels;
        // a2 comes after B yet still joins A as route 2, and channels stay in order of first
        // appearance.
        QTest::newRow("merge: a route out of turn, then a new group")
            << "merge-m3u"
            << QByteArray(
                   "#EXTINF:-1 group-title=\"G1\",A\nhttp://a1\n#EXTINF:-1 group-title=\"G1\",B\nhttp://b1\n"
                   "#EXTINF:-1 group-title=\"G1\",A\nhttp://a2\n"
                   "#EXTINF:-1 group-title=\"Second group\",C\nhttp://c1\n")
            << QByteArray("{\"channels\":[\n"
                          "{\"id\":\"A\",\"name\":\"A\",\"group\":\"G1\",\"logo\":null,\"routes\":["
                          "{\"index\":1,\"url\":\"http://a1\"},{\"index\":2,\"url\":\"http://a2\"}]},\n"
                          "{\"id\":\"B\",\"name\":\"B\",\"group\":\"G1\",\"logo\":null,\"routes\":["
                          "{\"index\":1,\"url\":\"http://b1\"}]},\n"
                          "{\"id\":\"C\",\"name\":\"C\",\"group\":\"Second group\",\"logo\":null,\"routes\":["
                          "{\"index\":1,\"url\":\"http://c1\"}]}\n]}\n");
        // With no input the shape is kept: epgUrl is null and the array still opens with its
        // newline.
        QTest::newRow("parse empty") << "parse-m3u" << QByteArray()
                                     << QByteArray("{\"epgUrl\":null,\"entries\":[\n]}\n");
        // The length 28 is passed because the literal starts with a NUL byte. The junk before
        // #EXTINF and the trailing 0x01 produce nothing, and the invalid byte in the name becomes
        // a Unicode replacement character.
        QTest::newRow("merge binary junk")
            << "merge-m3u" << QByteArray("\x00\xFF\xFE\n#EXTINF:-1,\x80x\nhttp://a\n\x01", 28)
            << QByteArray("{\"channels\":[\n{\"id\":\"\xEF\xBF\xBDx\",\"name\":\"\xEF\xBF\xBDx\",\"group\":"
                          "\"\",\"logo\":null,"
                          "\"routes\":[{\"index\":1,\"url\":\"http://a\"}]}\n]}\n");
    }

    void printsJson() {
        QFETCH(QString, command);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, expected);
        const CliRun result = runCli({command, write(QStringLiteral("list.m3u"), bytes)});
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.status, 0);
        QCOMPARE(result.out, expected);
        // The exact comparison alone would accept a malformed expected string, so the output is
        // also parsed.
        QJsonParseError error;
        QJsonDocument::fromJson(result.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
    }

    void failuresGoToStderr_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("message");
        // Written here because its path belongs to a row; %zz is not a valid hex escape.
        const QString escape =
            write(QStringLiteral("escape.m3u"), "#KODIPROP:inputstream.adaptive.stream_headers=A=%zz&B=1\n"
                                                "#EXTINF:-1,N\nhttp://s\n");
        QTest::newRow("missing file")
            << QStringList{"parse-m3u", m_dir.filePath("none.m3u")} << 1 << QByteArray("No such file");
        QTest::newRow("directory") << QStringList{"merge-m3u", m_dir.path()} << 1 << QByteArray("directory");
        QTest::newRow("malformed escape")
            << QStringList{"parse-m3u", escape} << 1 << QByteArray("Malformed percent escape \"%zz\"");
        // An unknown command exits with 2; the input errors above exit with 1.
        QTest::newRow("unknown command") << QStringList{"nonsense"} << 2 << QByteArray("unknown command");
    }

    void failuresGoToStderr() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, message);
        const CliRun result = runCli(arguments);
        QCOMPARE(result.status, status);
        QCOMPARE(result.out, QByteArray());
        // With no newline, indexOf gives -1 and left(-1) keeps the whole output.
        const QByteArray firstLine = result.err.left(result.err.indexOf('\n'));
        QVERIFY2(firstLine.startsWith("quorvel-cli: ") && firstLine.contains(message),
                 result.err.constData());
        // Only status-1 failures are held to a single line.
        if (status == 1)
            QCOMPARE(result.err.count('\n'), 1);
    }
};

QTEST_GUILESS_MAIN(TestQuorvelCli)
#include "tst_quorvel_cli.moc"
