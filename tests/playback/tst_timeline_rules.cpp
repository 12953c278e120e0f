/*
 * Checks TimelineRules::timelineFor, which turns a position and duration in milliseconds into a
 * TimelineInfo in seconds with live and DVR flags. The rows pin the boundaries: every live row
 * lasts a minute past 24 hours, while exactly 24 hours is not live. A live position 15 s behind
 * the end is still not DVR, while 15.001 s behind is.
 */
#include "playback/timeline_rules.h"

#include <QTest>

class TestTimelineRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void liveAndDvr_data() {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("dvr");

        const qint64 day = 86400000;
        // 60000 minus 50000 puts the position 10 s behind the end.
        QTest::newRow("live, 10 s behind the end") << day + 50000 << day + 60000 << true << false;
        // The gap is 60000 + 1140000 = 1200000 ms, which is 20 minutes.
        QTest::newRow("live, 20 minutes behind the end") << day - 1140000 << day + 60000 << true << true;
        QTest::newRow("live, exactly 15 s behind") << day + 45000 << day + 60000 << true << false;
        QTest::newRow("live, 15.001 s behind") << day + 44999 << day + 60000 << true << true;
        QTest::newRow("exactly 24 hours is not live") << qint64(0) << day << false << false;
        QTest::newRow("two-hour film at the start") << qint64(0) << qint64(7200000) << false << false;
        QTest::newRow("two-hour film at the end") << qint64(7200000) << qint64(7200000) << false << false;
        // A zero duration is not live, even with a position past it.
        QTest::newRow("unknown duration") << qint64(5000) << qint64(0) << false << false;
    }

    void liveAndDvr() {
        QFETCH(qint64, positionMs);
        QFETCH(qint64, durationMs);
        QFETCH(bool, live);
        QFETCH(bool, dvr);

        const TimelineInfo info = TimelineRules::timelineFor(positionMs, durationMs);

        QCOMPARE(info.isLive, live);
        QCOMPARE(info.isDvr, dvr);
        QCOMPARE(info.currentTime, positionMs / 1000.0);
        QCOMPARE(info.duration, durationMs / 1000.0);
        // In every row the seekable range runs from 0 to the full duration, and the offset stays
        // 0.
        QCOMPARE(info.seekableEnd, durationMs / 1000.0);
        QCOMPARE(info.seekableStart, 0.0);
        QCOMPARE(info.presentationTimeOffset, 0.0);
    }
};

QTEST_GUILESS_MAIN(TestTimelineRules)
#include "tst_timeline_rules.moc"
