/*
 * Checks the hand-written line matchers in M3ULinePatterns against QRegularExpression references
 * built from the same patterns, and checks that they stay fast on long hostile lines. Random lines
 * are built from fragments the patterns react to. Each line goes to findGuideAddress, matchInfo,
 * matchOption and forEachAttribute through both the QStringView and the UTF-8 QByteArrayView
 * overloads. String results must equal the reference captures, and byte results must equal the
 * UTF-8 of the string results, so the byte overloads reach the reference only through the string
 * ones. TextSpaces::trimmed is compared the same way.
 */
#include "playlist/m3u_line_patterns.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The line patterns in PCRE spelling with their ECMAScript classes written
// out: `\s`, `.` (no line terminators), `\d`, `\w`, and `$` as the very end.
const QString kSpace = u"[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
                       u"\\x{205F}\\x{3000}\\x{FEFF}]"_s;
const QString kDot = u"[^\\n\\r\\x{2028}\\x{2029}]"_s;

// Rewrites the shorthands in order on the growing text, so an inserted class must not itself
// contain a sequence searched for later; kSpace and kDot contain no `.`, `\d` or `\w`. `\w`
// becomes bare ranges without brackets, so it only works inside an existing class: `[\w-]` becomes
// `[A-Za-z0-9_-]`.
QRegularExpression pattern(QString text, QRegularExpression::PatternOptions options = {}) {
    text.replace(u"\\s"_s, kSpace)
        .replace(u"."_s, kDot)
        .replace(u"\\d"_s, u"[0-9]"_s)
        .replace(u"\\w"_s, u"A-Za-z0-9_"_s);
    QRegularExpression re(text, options);
    Q_ASSERT(re.isValid());
    return re;
}

// Lines built from the pieces the patterns care about.
QString randomLine(QRandomGenerator& random) {
    // Comma, quote and equals sign are listed twice, so each is drawn twice as often as any other
    // piece. The non-ASCII pieces cover blanks the patterns accept (U+00A0, U+3000) or reject
    // (U+0085), line terminators, a BOM and letters outside ASCII.
    static const QStringList pieces = {
        u"#EXTINF:"_s, u"#KODIPROP:"_s, u"#EXTM3U"_s, u"-"_s,         u"1"_s,       u"23"_s,     u" "_s,
        u"\t"_s,       u"\u00A0"_s,     u"\u0085"_s,  u"\u3000"_s,    u"\uFEFF"_s,  u"\u2028"_s, u"\r"_s,
        u"\n"_s,       u","_s,          u","_s,       u"\""_s,        u"\""_s,      u"="_s,      u"="_s,
        u"tvg-id"_s,   u"tvg-url"_s,    u"TVG-URL"_s, u"x-tvg-url"_s, u"Url-Tvg"_s, u"a"_s,      u"b c"_s,
        u"\u00E9"_s,   u"_"_s,          u"\u4E2D"_s,  u"&"_s,         u"\u0131"_s};
    QString line;
    // bounded(26) gives 0 to 25 pieces, so empty lines are drawn too.
    const int count = random.bounded(26);
    for (int i = 0; i < count; ++i)
        line += pieces[random.bounded(int(pieces.size()))];
    return line;
}

QByteArray visible(const QString& line) {
    QByteArray out;
    for (const QChar c : line)
        out += c.unicode() >= 0x20 && c.unicode() < 0x7F ? QByteArray(1, char(c.unicode()))
                                                         : "\\u" + QByteArray::number(c.unicode(), 16);
    return out;
}

// Maps "no match" to a null QString so that it compares equal to the QString() used on the
// reference side.
QString orNull(const std::optional<QStringView>& v) {
    return v ? v->toString() : QString();
}

} // namespace

class TestM3ULinePatterns : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchLikeTheRegularExpressions() {
        const QRegularExpression guide = pattern(u"(?:x-tvg-url|url-tvg|tvg-url)\\s*=\\s*\"([^\"]+)\""_s,
                                                 QRegularExpression::CaseInsensitiveOption);
        const QRegularExpression info = pattern(u"#EXTINF:(-?\\d+)\\s*(.*)?,\\s*(.+)\\z"_s);
        const QRegularExpression option = pattern(u"#KODIPROP:(.+?)=(.+)\\z"_s);
        const QRegularExpression attribute = pattern(u"([\\w-]+)\\s*=\\s*\"([^\"]*)\""_s);

        // With a fixed seed every run draws the same 40000 lines, so a failure reported with its
        // line reproduces.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 40000; ++round) {
            const QString line = randomLine(random);
            const QByteArray where = "line: " + visible(line);

            const QRegularExpressionMatch g = guide.match(line);
            QVERIFY2(orNull(M3ULinePatterns::findGuideAddress(line)) ==
                         (g.hasMatch() ? g.captured(1) : QString()),
                     where);

            QStringView attributes, name;
            const bool matched = M3ULinePatterns::matchInfo(line, &attributes, &name);
            const QRegularExpressionMatch i = info.match(line);
            QVERIFY2(matched == i.hasMatch(), where);
            if (matched)
                QVERIFY2(attributes == i.captured(2) && name == i.captured(3), where);

            QStringView key, value;
            const bool opted = M3ULinePatterns::matchOption(line, u"#KODIPROP:", &key, &value);
            const QRegularExpressionMatch o = option.match(line);
            QVERIFY2(opted == o.hasMatch(), where);
            if (opted)
                QVERIFY2(key == o.captured(1) && value == o.captured(2), where);

            QStringList ours, theirs;
            M3ULinePatterns::forEachAttribute(
                line, [&](QStringView k, QStringView v) { ours << k.toString() << v.toString(); });
            for (auto it = attribute.globalMatch(line); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                theirs << m.captured(1) << m.captured(2);
            }
            // The reference's successive global matches, flattened into name, value pairs, must
            // equal the callback's calls in the same order.
            QVERIFY2(ours == theirs, where);

            // The bytes of the line give the bytes of the same matches.
            const QByteArray bytes = line.toUtf8();
            const auto g8 = M3ULinePatterns::findGuideAddress(QByteArrayView(bytes));
            QVERIFY2(g8.has_value() == g.hasMatch(), where);
            if (g8)
                QVERIFY2(*g8 == g.captured(1).toUtf8(), where);
            QByteArrayView attributes8, name8;
            QVERIFY2(M3ULinePatterns::matchInfo(QByteArrayView(bytes), &attributes8, &name8) == matched,
                     where);
            if (matched)
                QVERIFY2(attributes8 == attributes.toUtf8() && name8 == name.toUtf8(), where);
            QByteArrayView key8, value8;
            QVERIFY2(M3ULinePatterns::matchOption(QByteArrayView(bytes), "#KODIPROP:", &key8, &value8) ==
                         opted,
                     where);
            if (opted)
                QVERIFY2(key8 == key.toUtf8() && value8 == value.toUtf8(), where);
            QByteArrayList ours8, theirs8;
            M3ULinePatterns::forEachAttribute(QByteArrayView(bytes), [&](QByteArrayView k, QByteArrayView v) {
                ours8 << k.toByteArray() << v.toByteArray();
            });
            // The expected byte list is the UTF-8 of the reference's string captures; no regular
            // expression runs on bytes.
            for (const QString& text : std::as_const(theirs))
                theirs8 << text.toUtf8();
            QVERIFY2(ours8 == theirs8, where);

            // Trimming agrees too.
            QVERIFY2(TextSpaces::trimmed(QByteArrayView(bytes)) == TextSpaces::trimmed(line).toUtf8(), where);
        }
    }

    // Lines built to make a naive matcher backtrack for ever.
    void hostileLinesStayLinear() {
        // Each line repeats one fragment up to roughly n characters, so a matcher that backtracks
        // quadratically would take far longer than a linear one. The results are not checked: the
        // calls only have to return.
        const qsizetype n = 200000;
        const QStringList lines = {
            u"#EXTINF:1 "_s.repeated(n / 10),
            u"#EXTINF:1 "_s.repeated(n / 10) + u","_s,
            u"#EXTINF:1,\u2028"_s.repeated(n / 11),
            u"#KODIPROP:\r"_s.repeated(n / 11),
            u"#EXTM3U "_s + u"tvg-url=\""_s.repeated(n / 9),
            u"x-tvg-url \u00A0"_s.repeated(n / 12),
            u"a=\"b\" c= \""_s.repeated(n / 10),
            u"-"_s.repeated(n),
        };
        for (const QString& line : lines) {
            QStringView a, b;
            M3ULinePatterns::findGuideAddress(line);
            M3ULinePatterns::matchInfo(line, &a, &b);
            M3ULinePatterns::matchOption(line, u"#KODIPROP:", &a, &b);
            int count = 0;
            M3ULinePatterns::forEachAttribute(line, [&](QStringView, QStringView) { ++count; });
        }
    }
};

QTEST_GUILESS_MAIN(TestM3ULinePatterns)
#include "tst_m3u_line_patterns.moc"
