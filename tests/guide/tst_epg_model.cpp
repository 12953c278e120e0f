/*
 * Checks EPGProgram's live flag, progress and duration against a clock pinned with
 * GuideClock::setForTesting. It also checks the local-time fields, equality between copies, and
 * EPGParser::getProgrammesForDate's day window. at() builds times in a zone set once before any
 * slot, and cleanup clears the pinned clock after each test.
 */
#include "guide/epg_parser.h"
#include "guide/epg_program.h"
#include "guide/guide_clock.h"

#include <QTest>
#include <ctime>

namespace {

// Local wall-clock time in the test's zone.
QDateTime at(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

EPGProgram programme(const QString& channel, const QDateTime& start, const QDateTime& end,
                     const QString& title = QStringLiteral("t")) {
    return EPGProgram(channel, title, start, end);
}

QStringList titles(const QList<EPGProgram>& list) {
    QStringList out;
    for (const EPGProgram& p : list)
        out.append(p.title());
    return out;
}

} // namespace

class TestEpgModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // A zone with daylight saving makes the fixed-length day window observable.
        qputenv("TZ", "Europe/Berlin");
        // A changed TZ has no effect on local-time conversion until tzset makes the C runtime read
        // it again.
        tzset();
    }

    void cleanup() { GuideClock::setForTesting({}); }

    void derivedValues_data() {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("progress");
        QTest::addColumn<qint64>("minutes");
        const QDateTime ten = at(2024, 5, 1, 10, 0);
        const QDateTime eleven = at(2024, 5, 1, 11, 0);
        // Live means start < now < end, so it is false at start and at end and true one
        // millisecond in. Progress is a rounded percentage and 0 when not live: 20 of 60 minutes
        // gives 33.
        QTest::newRow("a third in") << ten << eleven << at(2024, 5, 1, 10, 20) << true << 33 << qint64(60);
        QTest::newRow("at start") << ten << eleven << ten << false << 0 << qint64(60);
        QTest::newRow("at end") << ten << eleven << eleven << false << 0 << qint64(60);
        QTest::newRow("before") << ten << eleven << ten.addSecs(-1) << false << 0 << qint64(60);
        QTest::newRow("one ms in") << ten << eleven << ten.addMSecs(1) << true << 0 << qint64(60);
        // 1 of 8 seconds is 12.5%, which rounds up to 13.
        QTest::newRow("half rounds up") << ten << ten.addSecs(8) << ten.addSecs(1) << true << 13 << qint64(0);
        // Times are cut to whole seconds first: 1999 ms counts as 1 and 8900 ms as 8, giving 12.5%
        // and 13 again.
        QTest::newRow("seconds truncated")
            << ten << ten.addMSecs(8900) << ten.addMSecs(1999) << true << 13 << qint64(0);
        // 30 of 59 seconds is about 50.8%, so 51; the duration in minutes truncates 59 s to 0.
        QTest::newRow("59 seconds") << ten << ten.addSecs(59) << ten.addSecs(30) << true << 51 << qint64(0);
        // Both times cut to 0 seconds, and the zero-length duration gives progress 0.
        QTest::newRow("under a second")
            << ten << ten.addMSecs(900) << ten.addMSecs(450) << true << 0 << qint64(0);
        // 3600 of 90061 seconds is about 4.0%. 90061 s is 1501 minutes and 1 second, truncated to
        // 1501.
        QTest::newRow("over a day") << ten << ten.addSecs(90061) << ten.addSecs(3600) << true << 4
                                    << qint64(1501);
    }

    void derivedValues() {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QDateTime, now);
        QFETCH(bool, live);
        QFETCH(int, progress);
        QFETCH(qint64, minutes);
        const EPGProgram p = programme(QStringLiteral("c"), start, end);
        GuideClock::setForTesting([now] { return now; });
        QCOMPARE(p.isLive(), live);
        QCOMPARE(p.progress(), progress);
        QCOMPARE(p.durationInMinutes(), minutes);
    }

    void fieldsAreLocalTimeAndEqualityIsIdentity() {
        // 1800000 ms is 30 minutes, and 08:00 UTC is 10:00 at the summer offset of +2 hours.
        const qint64 start = 1714550400000; // 2024-05-01T08:00:00Z
        const EPGProgram a = EPGProgram::fromEpochMilliseconds(QStringLiteral("c"), QStringLiteral("News"),
                                                               start, start + 1800000, QStringLiteral("d"));
        QCOMPARE(a.startTime().timeSpec(), Qt::LocalTime);
        QCOMPARE(a.startTime().time(), QTime(10, 0)); // CEST
        QCOMPARE(a.endTime(), at(2024, 5, 1, 10, 30));
        QCOMPARE(a.description(), std::optional<QString>(QStringLiteral("d")));

        const EPGProgram twin = EPGProgram::fromEpochMilliseconds(
            QStringLiteral("c"), QStringLiteral("News"), start, start + 1800000, QStringLiteral("d"));
        const EPGProgram copy = a;
        // Equal fields are not enough; only a copy compares equal.
        QVERIFY(!(a == twin));
        QVERIFY(a == copy);
    }

    void programmesForDate_data() {
        QTest::addColumn<QList<EPGProgram>>("programmes");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QStringList>("expected");
        const QString c = QStringLiteral("c");

        QTest::newRow("empty") << QList<EPGProgram>{} << at(2024, 5, 1, 12, 0) << QStringList{};
        // The channel must match exactly, so both d and capital C are excluded.
        QTest::newRow("other channel and case")
            << QList<EPGProgram>{programme(QStringLiteral("d"), at(2024, 5, 1, 9, 0), at(2024, 5, 1, 10, 0)),
                                 programme(QStringLiteral("C"), at(2024, 5, 1, 9, 0), at(2024, 5, 1, 10, 0))}
            << at(2024, 5, 1, 12, 0) << QStringList{};

        // Listed out of start order; the results come back sorted by start.
        const QList<EPGProgram> night{
            programme(c, at(2024, 5, 2, 6, 0), at(2024, 5, 2, 7, 0), QStringLiteral("morning")),
            programme(c, at(2024, 5, 1, 23, 30), at(2024, 5, 2, 0, 30), QStringLiteral("late")),
            programme(c, at(2024, 5, 1, 22, 0), at(2024, 5, 1, 23, 30), QStringLiteral("evening")),
            programme(c, at(2024, 4, 30, 23, 0), at(2024, 5, 1, 0, 0), QStringLiteral("ends at midnight")),
            programme(c, at(2024, 5, 3, 0, 0), at(2024, 5, 3, 1, 0), QStringLiteral("next midnight")),
        };
        // The time of day is ignored. A programme counts when it overlaps the day's half-open
        // window, so ends at midnight, which ends exactly at 1 May 00:00, is left out.
        QTest::newRow("first day, any instant of it")
            << night << at(2024, 5, 1, 23, 59, 59) << QStringList{"evening", "late"};
        // late runs past midnight and belongs to both days; next midnight starts exactly at this
        // window's end and is left out.
        QTest::newRow("second day lists the crossing one")
            << night << at(2024, 5, 2, 0, 0) << QStringList{"late", "morning"};
        QTest::newRow("day before keeps what starts on it")
            << night << at(2024, 4, 30, 8, 0) << QStringList{"ends at midnight"};

        // 31 March 2024 has 23 hours here: 86,400 seconds from its midnight
        // reach 01:00 on 1 April.
        const QList<EPGProgram> spring{
            programme(c, at(2024, 4, 1, 0, 30), at(2024, 4, 1, 0, 45), QStringLiteral("inside fixed window")),
            programme(c, at(2024, 4, 1, 1, 0), at(2024, 4, 1, 2, 0), QStringLiteral("after it")),
        };
        // So the programme starting at 00:30 on 1 April counts for 31 March, and the one starting
        // at 01:00 does not.
        QTest::newRow("daylight saving day is 86400 s")
            << spring << at(2024, 3, 31, 12, 0) << QStringList{"inside fixed window"};
    }

    void programmesForDate() {
        QFETCH(QList<EPGProgram>, programmes);
        QFETCH(QDateTime, date);
        QFETCH(QStringList, expected);
        QCOMPARE(titles(EPGParser::getProgrammesForDate(QStringLiteral("c"), date, programmes)), expected);
    }
};

QTEST_GUILESS_MAIN(TestEpgModel)
#include "tst_epg_model.moc"
