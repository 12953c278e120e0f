/*
 * Checks EPGChannelMatcher piece by piece: name normalisation, affix removal, the order of
 * matching steps, how a custom mapping merges into the built-in alias map, loading that mapping
 * from settings, playlist-wide mapping and stats, and the background run. literalMatch walks the
 * same steps one guide channel at a time. A seeded random run then requires EPGChannelIndex::find
 * to agree with it on every lookup.
 */
#include "guide/epg_channel_index.h"
#include "guide/epg_channel_matcher.h"
#include "shell/settings_service.h"
#include "support/test_environment.h"

#include <QRandomGenerator>
#include <QTest>
#include <QThread>

namespace {

M3UChannel entry(const QString& id, const QString& name) {
    M3UChannel c;
    c.id = id;
    c.name = name;
    return c;
}

// Splits each entry at the first bar; "|" gives an empty id and an empty name, used to probe empty
// guide values.
QList<EPGChannel> guide(const QStringList& idAndNames) {
    QList<EPGChannel> out;
    for (const QString& pair : idAndNames) {
        const qsizetype bar = pair.indexOf(u'|');
        out.append({pair.left(bar), pair.mid(bar + 1)});
    }
    return out;
}

// The matching steps walked literally, one comparison at a time: the oracle
// the indexed matcher must agree with.
std::optional<QString> literalMatch(const M3UChannel& channel, const QList<EPGChannel>& epg,
                                    const StringListMap& channelMap) {
    // Both helpers are static, so plain pointers call them like free functions.
    const auto norm = &EPGChannelMatcher::_normalizeChannelName;
    const auto strip = &EPGChannelMatcher::_removeCommonAffixes;
    // The id step compares raw, unnormalised strings and is skipped when the id is empty or equal
    // to the name.
    if (!channel.id.isEmpty() && channel.id != channel.name) {
        for (const EPGChannel& e : epg)
            if (e.id == channel.id)
                return e.id;
    }
    const QString n = norm(channel.name);
    // Every later step is skipped below two characters: "A" normalises to "a", and "+-+"
    // normalises to an empty string.
    if (n.size() < 2)
        return std::nullopt;
    for (const EPGChannel& e : epg)
        if (norm(e.displayName) == n || norm(e.id) == n)
            return e.id;
    // Keys are tried in map order. A key whose aliases include n but which no guide channel
    // matches does not end the walk; it moves on to the next key and then to containment.
    for (const auto& [key, aliases] : channelMap) {
        QStringList normalised;
        for (const QString& a : aliases)
            normalised.append(norm(a));
        if (!normalised.contains(n))
            continue;
        for (const EPGChannel& e : epg)
            if (norm(e.displayName) == norm(key) || norm(e.id) == norm(key))
                return e.id;
    }
    // Containment in either direction counts only if n's length divided by the other's lies in
    // [0.4, 2.5]; "cctv1hd" against "cctv1" gives 7/5 = 1.4. An empty string is contained in any
    // string, and its zero ratio rejects it.
    const auto contains = [&](const QString& other) {
        if (!other.contains(n) && !n.contains(other))
            return false;
        const double ratio = other.isEmpty() ? 0.0 : double(n.size()) / double(other.size());
        return ratio >= 0.4 && ratio <= 2.5;
    };
    for (const EPGChannel& e : epg)
        if (contains(norm(e.displayName)) || contains(norm(e.id)))
            return e.id;
    // Stripping runs only when it changes n, and then it compares the stripped forms of both
    // sides.
    const QString s = strip(n);
    if (s != n) {
        for (const EPGChannel& e : epg)
            if (strip(norm(e.displayName)) == s || strip(norm(e.id)) == s)
                return e.id;
    }
    return std::nullopt;
}

} // namespace

class TestEpgChannelMatcher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows show the rules. ASCII letters are lowered; digits, underscore and the main CJK
    // block are kept. Whitespace of any kind, punctuation, full-width letters, kana, accented
    // letters and CJK outside that block are dropped.
    void normalize_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("punctuation and spaces") << "CCTV-1 HD"
                                                << "cctv1hd";
        QTest::newRow("cjk kept, digits lowered") << "翡翠台 4K"
                                                  << "翡翠台4k";
        QTest::newRow("no-break, ideographic, tab") << "A\u00a0B\u3000C\tD_e"
                                                    << "abcd_e";
        QTest::newRow("full-width and kana dropped") << "ＣＣＴＶ1 テレビ"
                                                     << "1";
        QTest::newRow("cjk outside the block dropped") << "\u3400台\uF900"
                                                       << "台";
        // Lowering runs before filtering, so the Kelvin sign becomes an ASCII k and survives.
        QTest::newRow("kelvin sign lowers to ascii") << "\u212ABS"
                                                     << "kbs";
        QTest::newRow("accented letters dropped") << "Télé Café"
                                                  << "tlcaf";
        QTest::newRow("empty") << ""
                               << "";
    }
    void normalize() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(EPGChannelMatcher::_normalizeChannelName(name), expected);
    }

    void removeAffixes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // At most one prefix and one suffix come off, and the result is trimmed, as the " ab tv"
        // row shows.
        QTest::newRow("one prefix, one suffix") << "hdcctv1hd"
                                                << "cctv1";
        QTest::newRow("only the first suffix") << "新闻综合频道"
                                               << "新闻综合";
        QTest::newRow("suffix order: 台 before tv") << "abc台"
                                                    << "abc";
        QTest::newRow("prefix order: hd before uhd") << "uhdnews"
                                                     << "news";
        // Removing both affixes can leave an empty string.
        QTest::newRow("whole name is affixes") << "4khd"
                                               << "";
        QTest::newRow("no affix") << "news"
                                  << "news";
        QTest::newRow("trimmed") << " ab tv"
                                 << "ab";
    }
    void removeAffixes() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(EPGChannelMatcher::_removeCommonAffixes(name), expected);
    }

    void find_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("guide");
        QTest::addColumn<QString>("expected"); // "" for no match
        QTest::newRow("guide id wins over name") << "g2"
                                                 << "News" << QStringList{"g1|News", "g2|Other"} << "g2";
        QTest::newRow("unknown guide id falls back to name") << "nope"
                                                             << "News" << QStringList{"g1|News"} << "g1";
        // If the id step had run, "News|Other" would have been found by its id.
        QTest::newRow("id equal to name skips the id step")
            << "News"
            << "News" << QStringList{"n1|News", "News|Other"} << "n1";
        QTest::newRow("normalised id matches the name") << ""
                                                        << "CCTV 5" << QStringList{"CCTV-5|x"} << "CCTV-5";
        // "b|SPORT" normalises to "sport" and comes before the guide id "sport", so list order
        // decides.
        QTest::newRow("first exact in list order")
            << ""
            << "Sport" << QStringList{"a|x", "b|SPORT", "sport|c"} << "b";
        QTest::newRow("containment, ratio 1.4") << ""
                                                << "CCTV-1 HD" << QStringList{"c1|CCTV1"} << "c1";
        // Containment would pick long, at 5 characters over 7 (ratio about 0.71). The alias step
        // runs first, though, and finds jade.
        QTest::newRow("alias before containment")
            << ""
            << "翡翠台 4K" << QStringList{"long|翡翠台4K高清", "jade|翡翠台"} << "jade";
        // The alias key has no guide channel here, so the walk falls through and no later step
        // matches.
        QTest::newRow("alias key without guide channel falls through")
            << ""
            << "中视" << QStringList{"x|other"} << "";
        QTest::newRow("traditional key found by simplified alias")
            << ""
            << "中视" << QStringList{"ctv|中視主頻"} << "ctv";
        QTest::newRow("single letter too short") << ""
                                                 << "A" << QStringList{"a|A"} << "";
        QTest::newRow("punctuation only too short") << ""
                                                    << "+-+" << QStringList{"a|+-+"} << "";
        // 4 characters over 2 gives 2.0, which is inside the range.
        QTest::newRow("体育频道 contains 体育 (ratio 2.0)") << ""
                                                            << "体育频道" << QStringList{"ty|体育"} << "ty";
        // 6 over 2 gives 3.0, which is outside. Stripping 频道 leaves 新闻综合, which still differs from
        // 新闻.
        QTest::newRow("新闻综合频道 vs 新闻 (ratio 3.0)") << ""
                                                          << "新闻综合频道" << QStringList{"xw|新闻"} << "";
        QTest::newRow("ratio 2.5 inclusive") << ""
                                             << "abcde" << QStringList{"x|ab"} << "x";
        QTest::newRow("ratio 0.4 inclusive") << ""
                                             << "ab" << QStringList{"x|abcde"} << "x";
        // 2 over 6 is about 0.33, below 0.4.
        QTest::newRow("ratio below 0.4") << ""
                                         << "ab" << QStringList{"x|abcdef"} << "";
        // "ab" contains the empty name, but the ratio guard rejects it; "ab-c" normalises to
        // "abc", ratio 2/3.
        QTest::newRow("empty guide name never contains") << ""
                                                         << "ab" << QStringList{"|", "y|ab-c"} << "y";
        // The first guide channel that passes wins, even though "bcd" is closer in length: 4 over
        // 8 gives 0.5.
        QTest::newRow("containment earliest channel wins")
            << ""
            << "abcd" << QStringList{"long|zzabcdzz", "short|bcd"} << "long";
        // Neither name contains the other, so only the affix step matches: 台 comes off the name
        // and 频道 comes off the guide name, leaving the same stem.
        QTest::newRow("affixes stripped on both sides")
            << ""
            << "凤凰卫视中文台" << QStringList{"fh|凤凰卫视中文频道"} << "fh";
        // "hdmoviestv" loses hd and tv to leave "movies", and "movieschannel" loses channel to
        // match it.
        QTest::newRow("prefix and suffix") << ""
                                           << "HD Movies TV" << QStringList{"m|Movies Channel"} << "m";
    }
    void find() {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QStringList, guide);
        QFETCH(QString, expected);
        const EPGChannelMatcher matcher;
        const auto found = matcher.findEPGChannelId(entry(id, name), ::guide(guide));
        QCOMPARE(found.value_or(QString()), expected);
    }

    // A custom key equal to a built-in one replaces its aliases in place and keeps its position.
    // New custom keys go after all built-in ones, and builtInMapping keeps its own three aliases.
    void channelMapOrderAndCustomReplacement() {
        EPGChannelMatcher matcher;
        StringListMap custom;
        custom.insert(QStringLiteral("New"), {QStringLiteral("n")});
        custom.insert(QStringLiteral("中視主頻"), {QStringLiteral("Custom")});
        matcher.setCustomMapping(custom);
        const StringListMap map = matcher._channelMap();
        QCOMPARE(map.keys(),
                 (QStringList{"翡翠台", "中視主頻", "amc電影台", "Asian Food Network亞洲美食頻道", "New"}));
        QCOMPARE(map.value(QStringLiteral("中視主頻")), std::optional<QStringList>(QStringList{"Custom"}));
        QCOMPARE(matcher.builtInMapping().value(QStringLiteral("中視主頻"))->size(), 3);

        // The replaced aliases no longer match; the custom one does.
        const QList<EPGChannel> epg = guide({"ctv|中視主頻"});
        QVERIFY(!matcher.findEPGChannelId(entry({}, QStringLiteral("中视")), epg));
        // "CUSTOM" and "Custom" both normalise to "custom".
        QCOMPARE(matcher.findEPGChannelId(entry({}, QStringLiteral("CUSTOM")), epg), QStringLiteral("ctv"));
    }

    void customMappingFromSettings() {
        TestEnvironment env;
        // The mapping goes through SettingsService and is read back by loadCustomMapping, so the
        // service is initialised before either call.
        SettingsService::initialize();
        StringListMap stored;
        stored.insert(QStringLiteral("Target Name"), {QStringLiteral("My Alias")});
        SettingsService::setCustomEPGMapping(stored);
        EPGChannelMatcher matcher;
        matcher.loadCustomMapping();
        QCOMPARE(matcher.customMapping(), stored);
        // Once normalised, "my alias" meets the alias "My Alias", and the key "Target Name" then
        // meets the guide name "Target-Name" as "targetname".
        QCOMPARE(matcher.findEPGChannelId(entry({}, QStringLiteral("my alias")), guide({"t|Target-Name"})),
                 QStringLiteral("t"));
    }

    void mappingKeysAndStats() {
        const QList<M3UChannel> playlist{
            entry(QStringLiteral(" g1 "), QStringLiteral("One")), // key trimmed
            entry(QString(), QStringLiteral("Two")),              // name as key
            entry(QStringLiteral("  "), QStringLiteral("  ")),    // skipped
            entry(QStringLiteral("g1"), QStringLiteral("One again")),
            entry(QString(), QStringLiteral("Unknown")),
            entry(QString(), QStringLiteral("Zwei")),
        };
        const QList<EPGChannel> epg = guide({"g1|One", "g2|Two", "g3|zwei"});
        const EPGChannelMatcher matcher;
        const OrderedMap<QString> mapping = matcher.createChannelMapping(playlist, epg);
        // Keys are trimmed ids, or names when the id is empty. The blank entry is skipped, the
        // second g1 adds no new key, and the unmatched Unknown is left out.
        QCOMPARE(mapping.keys(), (QStringList{"g1", "Two", "Zwei"}));
        QCOMPARE(mapping.value(QStringLiteral("g1")), QStringLiteral("g1"));
        QCOMPARE(mapping.value(QStringLiteral("Two")), QStringLiteral("g2"));
        // " g1 " is not a guide id as written: matched by name; both g1 entries count.
        QCOMPARE(matcher.getMatchingStats(playlist, epg), (EPGMatchingStats{6, 4}));

        // The background run must reach the same mapping and stats on another thread; result()
        // blocks until the continuation has run.
        EPGMatchRequest request{playlist, epg, {}};
        QThread* worker = nullptr;
        const EPGMatchResult result = EPGChannelMatcher::matchChannelsInBackground(request)
                                          .then([&worker](EPGMatchResult r) {
                                              worker = QThread::currentThread();
                                              return r;
                                          })
                                          .result();
        QVERIFY(worker && worker != QThread::currentThread());
        QCOMPARE(result.mapping, mapping);
        QCOMPARE(result.stats, (EPGMatchingStats{6, 4}));
    }

    // Random names over a tiny vocabulary collide at every step; the indexed
    // matcher must give the literal walk's answer for each of them.
    void agreesWithTheLiteralSteps() {
        // The pieces mix affixes, alias names, separators and short strings so that every step
        // gets hits. The fixed seed makes any disagreement reproducible.
        static const QStringList pieces{"a",  "b", "ab", "hd", "tv",  "台",   "频道",    "体育", "高清",
                                        "4k", "-", " ",  "C",  "uhd", "新闻", "channel", "中视", "翡翠台"};
        QRandomGenerator rng(20240501);
        const auto randomName = [&] {
            QString s;
            // bounded(1, 6) excludes 6, so each name has one to five pieces.
            const int parts = int(rng.bounded(1, 6));
            for (int i = 0; i < parts; ++i)
                s += pieces[int(rng.bounded(int(pieces.size())))];
            return s;
        };
        StringListMap custom;
        custom.insert(QStringLiteral("b台"), {QStringLiteral("ab tv"), QStringLiteral("a-b")});
        custom.insert(QStringLiteral("翡翠台"), {QStringLiteral("体育高清")});
        EPGChannelMatcher matcher;
        matcher.setCustomMapping(custom);

        for (int round = 0; round < 20; ++round) {
            QList<EPGChannel> epg;
            for (int j = 0; j < 60; ++j)
                epg.append({rng.bounded(4) == 0 ? QString() : randomName(), randomName()});
            // Built once per round from the same guide and map that the literal walk receives.
            const EPGChannelIndex index(epg, matcher._channelMap());
            for (int i = 0; i < 200; ++i) {
                // One lookup in three reuses an existing guide id so the id step gets exercised;
                // empty ids skip that step.
                const M3UChannel channel =
                    entry(rng.bounded(3) == 0 ? epg[int(rng.bounded(int(epg.size())))].id : randomName(),
                          randomName());
                const auto expected = literalMatch(channel, epg, matcher._channelMap());
                QCOMPARE(index.find(channel), expected);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestEpgChannelMatcher)
#include "tst_epg_channel_matcher.moc"
