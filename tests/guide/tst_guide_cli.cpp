/*
 * Runs the command-line tool as a separate process and checks its JSON output for three commands:
 * listing guide channels, listing programmes for chosen channels, and matching playlist channels
 * to guide channels. Each test writes its inputs into a temporary directory, calls runCli with the
 * arguments, and compares the exit status and standard output. The failure cases also check
 * standard error. Outputs are compared as parsed JSON, so object key order only matters where a
 * test checks the raw bytes.
 */
#include "support/cli_process.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <zlib.h>

namespace {

// The guide holds an escaped ampersand, a CDATA name with angle brackets, and one programme start
// with no offset. The expected output reads that start as UTC: 08:00 gives 1714550400, the same
// instant as 10:00 +0200 on the news programme.
const QByteArray kGuide = R"(<?xml version="1.0" encoding="UTF-8"?>
<tv>
  <channel id="news.cn"><display-name>新闻 &amp; 资讯</display-name></channel>
  <channel id="sport.cn"><display-name><![CDATA[Sport <HD>]]></display-name></channel>
  <programme channel="news.cn" start="20240501100000 +0200" stop="20240501110000 +0200">
    <title>Morning</title><desc>Headlines</desc></programme>
  <programme channel="sport.cn" start="20240501080000" stop="20240501093000 Z"><title>Match</title></programme>
  <programme channel="news.cn" start="20240501110000 +0200" stop="20240501120000 +0200"><title>Noon</title></programme>
</tv>
)";

// When parsing fails, this returns a string holding the raw text. The comparison against the
// expected JSON then fails and shows that text, instead of quietly comparing two empty values.
QJsonValue json(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QStringLiteral("not JSON: ") + QString::fromUtf8(text));
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

} // namespace

class TestGuideCli : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // With gzip set, the bytes are compressed through zlib under whatever name is given, so the
    // extension alone does not tell the content. Returns the full path inside the temporary
    // directory.
    QString write(const QString& name, const QByteArray& bytes, bool gzip = false) {
        const QString path = m_dir.filePath(name);
        if (gzip) {
            gzFile out = gzopen(QFile::encodeName(path).constData(), "wb");
            gzwrite(out, bytes.constData(), unsigned(bytes.size()));
            gzclose(out);
        } else {
            QFile out(path);
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
        }
        return path;
    }

private Q_SLOTS:
    void guideFiles_data() {
        QTest::addColumn<bool>("gzip");
        QTest::newRow("plain") << false;
        QTest::newRow("gzip") << true;
    }
    void guideFiles() {
        QFETCH(bool, gzip);
        const QString path = write(gzip ? "g.xml.gz" : "g.xml", kGuide, gzip);

        const CliRun channels = runCli({"epg-channels", path});
        QCOMPARE(channels.status, 0);
        QCOMPARE(json(channels.out), json(R"([{"id":"news.cn","displayName":"新闻 & 资讯"},
                                              {"id":"sport.cn","displayName":"Sport <HD>"}])"));

        // Asks for two guide channels plus one the guide lacks; the absent one adds nothing and
        // does not fail the command. Programmes come out in file order, not grouped by channel,
        // and a programme without desc gets a null description.
        const CliRun programmes = runCli({"epg-programmes", path, "news.cn", "sport.cn", "other"});
        QCOMPARE(programmes.status, 0);
        QCOMPARE(json(programmes.out),
                 json(R"([{"channelId":"news.cn","title":"Morning","start":1714550400,"stop":1714554000,
                           "description":"Headlines"},
                          {"channelId":"sport.cn","title":"Match","start":1714550400,"stop":1714555800,
                           "description":null},
                          {"channelId":"news.cn","title":"Noon","start":1714554000,"stop":1714557600,
                           "description":null}])"));
        // With no channel ids given, the command prints an empty list rather than every programme.
        QCOMPARE(json(runCli({"epg-programmes", path}).out), json("[]"));
    }

    void match() {
        const QString playlist = write("p.json", R"([{"id":"zz","name":"Zwei"},{"id":"","name":"CCTV-1 HD"},
            {"id":"g1","name":"One"},{"id":"","name":"Mine"},{"id":"","name":"Nothing"},{"id":"g1","name":"x"}])");
        const QString guide =
            write("g.json", R"([{"id":"g1","displayName":"One"},{"id":"c1","displayName":"CCTV1"},
            {"id":"z","displayName":"zwei"},{"id":"t","displayName":"Target"}])");
        const QString custom = write("c.json", R"({"Target":["mine"]})");

        // Playlist entries are keyed by id, or by name when the id is empty. Here g1 matches by
        // guide id, Zwei matches zwei ignoring case, and CCTV-1 HD matches CCTV1 despite the
        // hyphen and suffix. Both g1 entries count as matched under one key, giving 4 of 6; Mine
        // and Nothing stay unmatched.
        const CliRun plain = runCli({"match", playlist, guide});
        QCOMPARE(plain.status, 0);
        // Keys in the order they were first set.
        QCOMPARE(plain.out.indexOf("\"zz\"") < plain.out.indexOf("\"CCTV-1 HD\""), true);
        QCOMPARE(json(plain.out), json(R"({"mapping":{"zz":"z","CCTV-1 HD":"c1","g1":"g1"},
                                            "stats":{"totalChannels":6,"matchedChannels":4}})"));

        // The custom file ties the guide name Target to the playlist name mine, which matches Mine
        // regardless of case. That adds Mine to t as the fifth match.
        const CliRun withCustom = runCli({"match", playlist, guide, "--custom-mapping", custom});
        QCOMPARE(json(withCustom.out), json(R"({"mapping":{"zz":"z","CCTV-1 HD":"c1","g1":"g1","Mine":"t"},
                                                 "stats":{"totalChannels":6,"matchedChannels":5}})"));
    }

    void failures_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("missing guide") << QStringList{"epg-channels", "/nonexistent/guide.xml"};
        // The file at QUORVEL_CLI_PATH exists but is not a guide, so this row checks a parse
        // failure as distinct from a missing file.
        QTest::newRow("not a guide") << QStringList{"epg-programmes", QStringLiteral(QUORVEL_CLI_PATH), "a"};
        QTest::newRow("no arguments") << QStringList{"epg-channels"};
        // The same file is given as a playlist, which is not valid JSON.
        QTest::newRow("bad playlist json") << QStringList{"match", QStringLiteral(QUORVEL_CLI_PATH), "/x"};
    }
    // Every failure must exit with status 1 and print nothing on standard output. Its message goes
    // to standard error, prefixed with the tool name.
    void failures() {
        QFETCH(QStringList, arguments);
        const CliRun run = runCli(arguments);
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.contains("quorvel-cli: "), run.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestGuideCli)
#include "tst_guide_cli.moc"
