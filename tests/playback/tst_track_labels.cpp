/*
 * Checks the label fallbacks in TrackLabels. Audio and subtitle tracks use the title, else the
 * language code, else the kind and the number passed in. Video tracks use the title, else the
 * height as "<height>p", else no label. Each audio row feeds the same inputs to both the audio and
 * subtitle labels.
 */
#include "playback/track_labels.h"

#include <QTest>

// Registers the optional types used as QTest columns.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<int>)

class TestTrackLabels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void audioAndSubtitles_data() {
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<std::optional<QString>>("language");
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QString>("subtitle");

        const std::optional<QString> none;
        // The title wins over the language code "eng".
        QTest::newRow("title first") << std::optional<QString>("English") << std::optional<QString>("eng")
                                     << "English"
                                     << "English";
        QTest::newRow("then language") << none << std::optional<QString>("fre") << "fre"
                                       << "fre";
        // With neither title nor language, the track number 2 gives "Audio 2" and "Subtitle 2".
        QTest::newRow("then kind and number") << none << none << "Audio 2"
                                              << "Subtitle 2";
    }

    void audioAndSubtitles() {
        QFETCH(std::optional<QString>, title);
        QFETCH(std::optional<QString>, language);
        QFETCH(QString, audio);
        QFETCH(QString, subtitle);

        // Every row passes 2 as the track number.
        QCOMPARE(TrackLabels::audio(title, language, 2), audio);
        QCOMPARE(TrackLabels::subtitle(title, language, 2), subtitle);
    }

    void video_data() {
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<std::optional<int>>("height");
        QTest::addColumn<std::optional<QString>>("expected");

        // The title wins over a height of 720.
        QTest::newRow("title first") << std::optional<QString>("HD") << std::optional<int>(720)
                                     << std::optional<QString>("HD");
        // A height of 240 with no title becomes "240p".
        QTest::newRow("then height") << std::optional<QString>() << std::optional<int>(240)
                                     << std::optional<QString>("240p");
        // With no title and no height, there is no label at all.
        QTest::newRow("else none") << std::optional<QString>() << std::optional<int>()
                                   << std::optional<QString>();
    }

    void video() {
        QFETCH(std::optional<QString>, title);
        QFETCH(std::optional<int>, height);
        QFETCH(std::optional<QString>, expected);

        QCOMPARE(TrackLabels::video(title, height), expected);
    }
};

QTEST_GUILESS_MAIN(TestTrackLabels)
#include "tst_track_labels.moc"
