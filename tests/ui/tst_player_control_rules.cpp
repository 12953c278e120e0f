/*
 * Table-driven tests for the pure rules in PlayerControlRules: the seek-bar fraction and the time
 * for a fraction, the clock text for a time, the volume icon level, and the rows of the video,
 * audio and subtitle menus. The helpers in the anonymous namespace build TimelineInfo, Track and
 * CurrentTracks values with only the fields that a row needs. shown flattens each menu row to
 * "title|description|id", so a whole menu can be compared as one list. The timestamp expectations
 * hold only because main sets TZ before the application object is made.
 */
#include "player_control_rules.h"

#include <QCoreApplication>
#include <QTest>
#include <limits>

namespace {

// The offset defaults to 0, so only rows about web live streams pass one.
TimelineInfo timeline(double start, double end, double current, double offset = 0.0) {
    TimelineInfo t;
    t.seekableStart = start;
    t.seekableEnd = end;
    t.currentTime = current;
    t.presentationTimeOffset = offset;
    return t;
}

// Tracks with no language or height leave those fields unset, which the rules treat differently
// from an empty string or a known height.
Track track(int id, std::optional<QString> language = std::nullopt,
            std::optional<int> height = std::nullopt) {
    Track t;
    t.id = id;
    t.language = std::move(language);
    t.height = height;
    return t;
}

// "title|description|id" per row, so a table can say what the menu shows.
QStringList shown(const QVariantList& rows) {
    QStringList out;
    for (const QVariant& r : rows) {
        // On the const map, a missing key yields an empty QVariant and so an empty field, not an
        // error.
        const QVariantMap m = r.toMap();
        out << m[QStringLiteral("title")].toString() + u'|' + m[QStringLiteral("description")].toString() +
                   u'|' + m[QStringLiteral("id")].toString();
    }
    return out;
}

CurrentTracks selection(std::optional<int> audio, std::optional<int> video, std::optional<int> text,
                        std::optional<int> actualHeight = std::nullopt) {
    CurrentTracks c;
    c.audioId = audio;
    c.videoId = video;
    c.textId = text;
    c.actualVideoHeight = actualHeight;
    return c;
}

// These feed the rows whose range end or current time is not finite.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

// The rules of the seek bar, the volume icon and the track menu.
class TestPlayerControlRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Progress is (current − start) / (end − start), clamped to 0..1. For example, 130 in 100..160
    // gives 30 / 60 = 0.5, while 90 clamps to 0 and 200 clamps to 1. An empty, reversed or
    // non-finite range gives 0.
    void progress_data() {
        QTest::addColumn<TimelineInfo>("timeline");
        QTest::addColumn<double>("expected");
        QTest::newRow("empty range") << timeline(10, 10, 10) << 0.0;
        QTest::newRow("reversed range") << timeline(10, 5, 7) << 0.0;
        QTest::newRow("end not a number") << timeline(0, kNaN, 5) << 0.0;
        QTest::newRow("endless range") << timeline(0, kInf, 5) << 0.0;
        QTest::newRow("VOD middle") << timeline(0, 100, 50) << 0.5;
        QTest::newRow("live window middle") << timeline(100, 160, 130) << 0.5;
        QTest::newRow("before the window") << timeline(100, 160, 90) << 0.0;
        QTest::newRow("past the end") << timeline(100, 160, 200) << 1.0;
        QTest::newRow("time not a number") << timeline(0, 100, kNaN) << 0.0;
    }
    void progress() {
        QFETCH(TimelineInfo, timeline);
        QFETCH(double, expected);
        QCOMPARE(PlayerControlRules::calculateProgress(timeline), expected);
    }

    // The time is start + fraction × (end − start), plus the offset only when the offset is
    // positive. For example, 0..100 at 0.25 with an offset of −5 gives 25, and 100..160 at 1.0
    // gives 160 + t. An empty range returns start + offset whatever the fraction, even a negative
    // offset: 10 + (−5) = 5.
    void timeAtFraction_data() {
        QTest::addColumn<TimelineInfo>("timeline");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("expected");
        const double t = 1.7e9;
        QTest::newRow("empty range: start plus offset") << timeline(30, 30, 0, 5) << 0.7 << 35.0;
        QTest::newRow("empty range keeps a negative offset") << timeline(10, 10, 0, -5) << 0.3 << 5.0;
        QTest::newRow("VOD of 100 s, middle") << timeline(0, 100, 0) << 0.5 << 50.0;
        QTest::newRow("web live, right end") << timeline(100, 160, 0, t) << 1.0 << 160 + t;
        QTest::newRow("web live, left end") << timeline(100, 160, 0, t) << 0.0 << 100 + t;
        QTest::newRow("negative offset ignored") << timeline(0, 100, 0, -5) << 0.25 << 25.0;
    }
    void timeAtFraction() {
        QFETCH(TimelineInfo, timeline);
        QFETCH(double, fraction);
        QFETCH(double, expected);
        QCOMPARE(PlayerControlRules::calculateTimeFromPosition(timeline, fraction), expected);
    }

    // The test runs in a zone 8 hours east of UTC (see main).
    void timestamp_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("epoch") << 0.0 << QStringLiteral("08:00:00");
        QTest::newRow("position in a VOD") << 3661.5 << QStringLiteral("09:01:01");
        QTest::newRow("cut, not rounded") << 59.9996 << QStringLiteral("08:00:59");
        QTest::newRow("broadcast wall clock") << 1700000000.25 << QStringLiteral("06:13:20");
    }
    void timestamp() {
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        QCOMPARE(PlayerControlRules::formatTimestamp(seconds), expected);
    }

    // The rows pin the thresholds. Muted or 0 gives Off whatever the level, as with 0.8 muted.
    // Below 0.33 gives Mute, 0.33 up to below 0.66 gives Down, and 0.66 or more gives Up.
    // 0.32/0.33 and 0.65/0.66 pin both edges.
    void volumeIcon_data() {
        QTest::addColumn<double>("volume");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<int>("expected");
        QTest::newRow("muted at 0.8") << 0.8 << true << int(PlayerControlRules::VolumeOff);
        QTest::newRow("zero") << 0.0 << false << int(PlayerControlRules::VolumeOff);
        QTest::newRow("barely audible") << 0.01 << false << int(PlayerControlRules::VolumeMute);
        QTest::newRow("0.32") << 0.32 << false << int(PlayerControlRules::VolumeMute);
        QTest::newRow("0.33") << 0.33 << false << int(PlayerControlRules::VolumeDown);
        QTest::newRow("0.65") << 0.65 << false << int(PlayerControlRules::VolumeDown);
        QTest::newRow("0.66") << 0.66 << false << int(PlayerControlRules::VolumeUp);
        QTest::newRow("full") << 1.0 << false << int(PlayerControlRules::VolumeUp);
    }
    void volumeIcon() {
        QFETCH(double, volume);
        QFETCH(bool, muted);
        QFETCH(int, expected);
        // The enum is compared as an int, the type of the table's column.
        QCOMPARE(int(PlayerControlRules::volumeLevel(volume, muted)), expected);
    }

    void videoRows_data() {
        QTest::addColumn<CurrentTracks>("current");
        QTest::addColumn<QStringList>("expected");
        // The Auto row always carries this description and the id −2.
        const QString autoText = QStringLiteral("Automatically adjust quality based on network|-2");
        // The actual height appears in the Auto title only when Auto is the selection and the
        // height is known: 720 gives "Auto (720p)".
        QTest::newRow("auto with its actual height")
            << selection(std::nullopt, -2, std::nullopt, 720)
            << QStringList{QStringLiteral("✓ Auto (720p)|") + autoText, QStringLiteral("1080p|Unknown|3"),
                           QStringLiteral("720p|avc1 - 3.0Mbps|0")};
        QTest::newRow("auto, height unknown")
            << selection(std::nullopt, -2, std::nullopt)
            << QStringList{QStringLiteral("✓ Auto|") + autoText, QStringLiteral("1080p|Unknown|3"),
                           QStringLiteral("720p|avc1 - 3.0Mbps|0")};
        // The actual height belongs to automatic quality only.
        QTest::newRow("a fixed track")
            << selection(std::nullopt, 0, std::nullopt, 720)
            << QStringList{QStringLiteral("Auto|") + autoText, QStringLiteral("1080p|Unknown|3"),
                           QStringLiteral("✓ 720p|avc1 - 3.0Mbps|0")};
        // The dropped duplicate is not marked even when it is the one playing.
        QTest::newRow("the dropped duplicate plays")
            << selection(std::nullopt, 1, std::nullopt)
            << QStringList{QStringLiteral("Auto|") + autoText, QStringLiteral("1080p|Unknown|3"),
                           QStringLiteral("720p|avc1 - 3.0Mbps|0")};
    }
    void videoRows() {
        QFETCH(CurrentTracks, current);
        QFETCH(QStringList, expected);
        // Two of 720 lines (the first stays), one without a height, one of 1080.
        AvailableTracks available;
        Track first = track(0, std::nullopt, 720);
        first.videoCodec = QStringLiteral("avc1");
        first.videoBandwidth = 3000000;
        Track second = track(1, std::nullopt, 720);
        second.videoBandwidth = 1200000;
        // Ids 0 and 1 are both 720p. Only id 0 gets a row, so selecting id 1 marks nothing.
        available.video = {first, second, track(2), track(3, std::nullopt, 1080)};
        QCOMPARE(shown(PlayerControlRules::videoRows(available, current)), expected);
    }

    void audioAndSubtitleRows() {
        AvailableTracks available;
        Track unnamed = track(0);
        unnamed.audioCodec = QStringLiteral("aac");
        // 128400 bps is shown as "128kbps".
        unnamed.audioBandwidth = 128400;
        // Ids 1 and 2 share "eng", so only id 1 gets a row. Id 4 has an empty language and is
        // titled like the unnamed tracks. Unnamed titles follow the table: id 0 gives Audio 1, id
        // 3 Audio 3 and id 4 Audio 4.
        available.audio = {unnamed, track(1, QStringLiteral("eng")), track(2, QStringLiteral("eng")),
                           track(3), track(4, QString())};
        Track german = track(0, QStringLiteral("ger"));
        german.label = QStringLiteral("German SDH");
        Track captions = track(2);
        captions.kind = QStringLiteral("captions");
        // A label becomes the description (German SDH) and so does a kind (captions). The second
        // "ger" track is dropped.
        available.text = {german, track(1, QStringLiteral("ger")), captions, track(3, QStringLiteral("fre"))};

        // In a selection, a text id of −1 marks the Disable Subtitle row.
        QCOMPARE(shown(PlayerControlRules::audioRows(available, selection(1, std::nullopt, -1))),
                 (QStringList{QStringLiteral("Audio 1|aac - 128kbps|0"), QStringLiteral("✓ eng|Unknown|1"),
                              QStringLiteral("Audio 3|Unknown|3"), QStringLiteral("Audio 4|Unknown|4")}));
        QCOMPARE(shown(PlayerControlRules::textRows(available, selection(1, std::nullopt, -1))),
                 (QStringList{QStringLiteral("✓ Disable Subtitle|No subtitle|-1"),
                              QStringLiteral("ger|German SDH|0"), QStringLiteral("Subtitle 2|captions|2"),
                              QStringLiteral("fre|Unknown|3")}));
        // The engine reports no subtitle as none rather than -1: nothing is marked.
        QCOMPARE(
            shown(PlayerControlRules::textRows(available, selection(1, std::nullopt, std::nullopt))).first(),
            QStringLiteral("Disable Subtitle|No subtitle|-1"));
        QCOMPARE(shown(PlayerControlRules::textRows(available, selection(1, std::nullopt, 3))).last(),
                 QStringLiteral("✓ fre|Unknown|3"));

        // Sections without tracks have no rows at all, not even Auto or Disable.
        AvailableTracks none;
        // The only video track has no height, so it gets no row, and no Auto row appears either.
        none.video = {track(5)};
        QVERIFY(PlayerControlRules::videoRows(none, selection(std::nullopt, -2, std::nullopt)).isEmpty());
        // A default CurrentTracks selects nothing. With no audio or text tracks, both menus come
        // back empty.
        QVERIFY(PlayerControlRules::audioRows(none, {}).isEmpty());
        QVERIFY(PlayerControlRules::textRows(none, selection(std::nullopt, std::nullopt, -1)).isEmpty());
    }
};

int main(int argc, char* argv[]) {
    // A zone without daylight saving and away from UTC, so local time shows.
    qputenv("TZ", "XST-8");
    QCoreApplication app(argc, argv);
    TestPlayerControlRules test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_player_control_rules.moc"
