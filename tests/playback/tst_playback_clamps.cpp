#include "playback/playback_clamps.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<double>)

class TestPlaybackClamps : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void volume_data() {
        QTest::addColumn<double>("requested");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("engine");

        QTest::newRow("in range") << 0.5 << false << 0.5 << 50.0;
        QTest::newRow("above one") << 1.7 << false << 1.0 << 100.0;
        QTest::newRow("below zero") << -0.2 << false << 0.0 << 0.0;
        QTest::newRow("muted is silent") << 0.8 << true << 0.8 << 0.0;
    }

    void volume() {
        QFETCH(double, requested);
        QFETCH(bool, muted);
        QFETCH(double, stored);
        QFETCH(double, engine);

        const double v = PlaybackClamps::volume(requested);
        QCOMPARE(v, stored);
        QCOMPARE(PlaybackClamps::engineVolume(v, muted), engine);
    }

    void skips_data() {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("seekableStart");
        QTest::addColumn<double>("forward");
        QTest::addColumn<double>("backward");

        QTest::newRow("middle") << 30.0 << 100.0 << 0.0 << 40.0 << 20.0;
        QTest::newRow("near the end stops at the end") << 95.0 << 100.0 << 0.0 << 100.0 << 85.0;
        QTest::newRow("near the start stops at 0") << 4.0 << 100.0 << 0.0 << 14.0 << 0.0;
        QTest::newRow("unknown duration is no end") << 30.0 << 0.0 << 0.0 << 40.0 << 20.0;
        QTest::newRow("not before the seekable start") << 1005.0 << 2000.0 << 1000.0 << 1015.0 << 1000.0;
    }

    void skips() {
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(double, seekableStart);
        QFETCH(double, forward);
        QFETCH(double, backward);

        QCOMPARE(PlaybackClamps::skipForwardTarget(position, duration), forward);
        QCOMPARE(PlaybackClamps::skipBackwardTarget(position, seekableStart), backward);
    }

    void liveEdgeAndWholeMilliseconds() {
        QCOMPARE(PlaybackClamps::liveEdge(0.0), std::nullopt);
        QCOMPARE(PlaybackClamps::liveEdge(86460.5), std::optional<double>(86460.5));
        QCOMPARE(PlaybackClamps::wholeMilliseconds(12.3456789), 12.345);
        QCOMPARE(PlaybackClamps::wholeMilliseconds(0.0009), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestPlaybackClamps)
#include "tst_playback_clamps.moc"
