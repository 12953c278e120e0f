/*
 * One seeded std::mt19937 drives every random choice, so the same seed and the same sequence of
 * calls reproduce the same lists, while changing the order or count of calls changes both. guide
 * builds each entry from a base name, derives an id from that base, and decorates it into a
 * display name. playlist then draws from that guide list: it either varies a picked guide name or
 * assembles an unrelated one. The private helpers only draw from the shared generator and compose
 * strings.
 */
#pragma once

// Seeded guide and playlist channel lists that look like real ones: brands
// with numbers, Chinese names, quality and "channel" affixes, spelling
// variants between the two sides, and a share of playlist channels that no
// guide channel carries (the expensive case for matching).

#include "guide/epg_channel.h"
#include "playlist/m3u_channel.h"

#include <QList>
#include <QString>
#include <random>

namespace bench {

class ChannelNames {
public:
    explicit ChannelNames(unsigned seed)
        : m_rng(seed) {}

    QList<EPGChannel> guide(int count) {
        QList<EPGChannel> out;
        out.reserve(count);
        for (int i = 0; i < count; ++i) {
            const QString base = baseName(i);
            // The id comes from the undecorated base, so affixes such as " HD" never reach it.
            out.append({idFor(base, i), decorate(base, false)});
        }
        return out;
    }

    // `matchedShare` of the entries are spelling variants of guide channels
    // (half of them also carry the guide id); the rest are unrelated names.
    QList<M3UChannel> playlist(const QList<EPGChannel>& guide, int count, double matchedShare) {
        QList<M3UChannel> out;
        out.reserve(count);
        // The guide must be non-empty, because the distribution spans 0 to size - 1.
        std::uniform_int_distribution<qsizetype> pick(0, guide.size() - 1);
        for (int i = 0; i < count; ++i) {
            M3UChannel c;
            if (chance(matchedShare)) {
                const EPGChannel& g = guide[pick(m_rng)];
                c.name = vary(g.displayName);
                c.id = chance(0.5) ? g.id : c.name;
            } else {
                // The i % 97 number is appended to the second word with no space, and the playlist
                // side can also gain a leading "HD ".
                c.name = decorate(word() + u' ' + word() + QString::number(i % 97), true);
                // About 30% get an id of the form none.<i>, which cannot equal a guide id because
                // guide ids end in ".tv".
                c.id = chance(0.3) ? QStringLiteral("none.") + QString::number(i) : c.name;
            }
            out.append(c);
        }
        return out;
    }

private:
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_rng) < p; }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

    QString word() {
        static const char* const syllables[] = {"ka", "lo",  "mi", "sun", "star", "ne", "tri",
                                                "vo", "bel", "ra", "zen", "po",   "dy", "qua",
                                                "fi", "gor", "hu", "jet", "wa",   "xi"};
        QString w;
        // Two or three syllables are joined and the first letter is upper-cased; "ka" and "sun"
        // give "Kasun".
        const int parts = 2 + below(2);
        for (int i = 0; i < parts; ++i)
            w += QLatin1String(syllables[below(20)]);
        w[0] = w[0].toUpper();
        return w;
    }

    QString chinese(int length) {
        static const QString pool =
            QStringLiteral("中华东方湖南浙江北京上海江苏广东深圳凤凰翡翠明珠卫视新闻体育电影"
                           "综艺少儿纪实财经音乐戏曲农业国际都市生活旅游影视");
        QString s;
        for (int i = 0; i < length; ++i)
            s += pool[below(int(pool.size()))];
        return s;
    }

    QString baseName(int i) {
        switch (below(3)) {
        case 0:
            return word() + u' ' + QString::number(1 + i % 50);
        case 1:
            // Two to four characters are drawn from the pool, and the 卫视 ending is added half the
            // time.
            return chinese(2 + below(3)) + (chance(0.5) ? QStringLiteral("卫视") : QString());
        default:
            return word() + u' ' + word();
        }
    }

    QString idFor(const QString& base, int i) {
        QString id;
        // Only ASCII letters and digits are kept, lower-cased. An all-Chinese base falls back to
        // "ch", and "Kasun 7" at index 3 gives kasun7.3.tv.
        for (const QChar c : base)
            if (c.isLetterOrNumber() && c.unicode() < 128)
                id += c.toLower();
        return (id.isEmpty() ? QStringLiteral("ch") : id) + u'.' + QString::number(i) + QStringLiteral(".tv");
    }

    QString decorate(const QString& base, bool playlistSide) {
        // Two of the eight entries are empty, so a quarter of the draws add no suffix.
        static const char* const suffixes[] = {"", "", " HD", "频道", "台", " TV", " 4K", " Channel"};
        QString s = base + QString::fromUtf8(suffixes[below(8)]);
        if (playlistSide && chance(0.2))
            s = QStringLiteral("HD ") + s;
        return s;
    }

    QString vary(const QString& name) {
        QString s = name;
        // One case in five leaves the name as it is; the other four upper-case it, replace spaces
        // with hyphens, append " HD" or prefix 高清.
        switch (below(5)) {
        case 0:
            s = s.toUpper();
            break;
        case 1:
            s.replace(u' ', u'-');
            break;
        case 2:
            s += QStringLiteral(" HD");
            break;
        case 3:
            s = QStringLiteral("高清") + s;
            break;
        default:
            break;
        }
        return s;
    }

    std::mt19937 m_rng;
};

} // namespace bench
