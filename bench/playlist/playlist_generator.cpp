/*
 * Builds an M3U playlist in memory from a seed. One Random engine drives every choice: group
 * titles first, then channels until their routes add up to options.entries, then the order of
 * routes, then the text entry by entry. Each entry is optional #EXTVLCOPT and #KODIPROP lines, an
 * #EXTINF line with tvg attributes and a URL line. The text becomes UTF-8, or GBK through a table
 * built from GbkDecoder, with an optional byte-order mark in front. Because all steps draw from
 * the same engine, adding, removing or reordering a draw changes all later output for a seed.
 */
#include "playlist_generator.h"

#include "playlist/gbk_decoder.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <array>
#include <random>
#include <vector>

namespace {

const char16_t kHanzi[] =
    u"央视综合新闻体育电影纪录少儿音乐戏曲财经科教农业军事国际中文卫视高清频道凤凰翡翠明珠东方北京"
    u"湖南浙江江苏深圳广东天津重庆四川山东河南湖北安徽福建云南贵州陕西甘肃辽宁吉林黑龙江";
// Callers index these with literal below(16) and below(5), so those counts must change along with
// the arrays.
const char* const kWords[] = {"News",  "Sports", "Movies", "Music", "Kids",   "Family", "World", "Cinema",
                              "Drama", "Comedy", "Action", "Docs",  "Nature", "Travel", "Food",  "Science"};
const char* const kAgents[] = {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
                               "Gecko) Chrome/120.0 Safari/537.36",
                               "VLC/3.0.20 LibVLC/3.0.20", "okhttp/4.12.0", "ExoPlayerLib/2.19.1",
                               "AppleCoreMedia/1.0.0.21A329"};

class Random {
public:
    explicit Random(quint64 seed)
        : m_engine(seed) {}
    // Maps the engine's output onto 0..n-1 by remainder, so n must be positive; chance(30) is true
    // for draws 0..29.
    int below(int n) { return int(m_engine() % quint64(n)); }
    bool chance(int percent) { return below(100) < percent; }

private:
    std::mt19937_64 m_engine;
};

QString hanzi(Random& random, int count) {
    QString out;
    // std::size counts the terminating null of the u"" literal, so one is subtracted to keep it
    // out of the names.
    const int pool = int(std::size(kHanzi)) - 1;
    for (int i = 0; i < count; ++i)
        out += QChar(kHanzi[random.below(pool)]);
    return out;
}

struct Channel {
    bool hasId = false;
    QString id;
    QString name;
    int group = 0;
    QString logo;
    int routes = 1;
};

QString groupTitle(Random& random, int index) {
    // The index modulo 4 picks the shape, so consecutive groups cycle through four forms; the
    // second and fourth carry the index itself.
    switch (index % 4) {
    case 0:
        return hanzi(random, 2 + random.below(3)) + QStringLiteral("频道");
    case 1:
        return QString::fromLatin1(kWords[random.below(16)]) + u' ' + QString::number(index);
    case 2:
        return QString::fromLatin1(kWords[random.below(16)]) + QStringLiteral(" | ") + hanzi(random, 2);
    default:
        return QStringLiteral("%1 HD %2").arg(QString::fromLatin1(kWords[random.below(16)])).arg(index);
    }
}

QString channelName(Random& random, int index) {
    // Draws 0..39 give CJK names, 40..44 names with commas, 45..74 "Word N HD" and 75..99 "CH-N
    // Word".
    const int kind = random.below(100);
    if (kind < 40)
        return hanzi(random, 2 + random.below(4)) + (random.chance(50) ? QStringLiteral(" 高清") : QString());
    if (kind < 45) // the parser keeps only the part after the last comma
        return QStringLiteral("%1, %2 & More %3")
            .arg(QString::fromLatin1(kWords[random.below(16)]), QString::fromLatin1(kWords[random.below(16)]))
            .arg(index);
    if (kind < 75)
        return QStringLiteral("%1 %2 HD").arg(QString::fromLatin1(kWords[random.below(16)])).arg(index);
    return QStringLiteral("CH-%1 %2").arg(index).arg(QString::fromLatin1(kWords[random.below(16)]));
}

QString token(Random& random) {
    static const char kHex[] = "0123456789abcdef";
    QString out;
    for (int i = 0; i < 16; ++i)
        out += QLatin1Char(kHex[random.below(16)]);
    return out;
}

QByteArray toGbk(const QString& text) {
    // Built once and indexed by UTF-16 code unit, with 0 meaning no GBK code. Both loops count
    // down, so when several pairs decode to one character the lowest pair, written last, is kept.
    static const std::vector<quint16> table = [] {
        std::vector<quint16> codes(0x10000, 0);
        for (int lead = 0xFE; lead >= 0x81; --lead)
            for (int trail = 0xFE; trail >= 0x40; --trail)
                if (const char16_t c = GbkDecoder::pairToUnicode(uchar(lead), uchar(trail)))
                    codes[c] = quint16(lead << 8 | trail);
        return codes;
    }();
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // ASCII passes through as one byte, mapped characters become lead then trail byte, and
        // anything else becomes '?'.
        if (c < 0x80) {
            out += char(c);
        } else if (const quint16 code = table[c]) {
            out += char(code >> 8);
            out += char(code & 0xFF);
        } else {
            out += '?';
        }
    }
    return out;
}

} // namespace

QByteArray PlaylistGenerator::generate(const Options& options) {
    Random random(options.seed);
    // One group per 300 entries, kept between 8 and 400: 10 000 entries give 33 groups, 1 000 give
    // 8 and 1 000 000 give 400.
    const int groupCount = std::clamp(options.entries / 300, 8, 400);
    QList<QString> groups;
    for (int g = 0; g < groupCount; ++g)
        groups.append(groupTitle(random, g));

    // Channels until the routes add up to the entries asked for.
    std::vector<Channel> channels;
    int routeTotal = 0;
    while (routeTotal < options.entries) {
        Channel channel;
        const int index = int(channels.size());
        channel.name = channelName(random, index);
        channel.hasId = !random.chance(10);
        // 10 % of channels have no tvg-id; of the rest, about 3 % keep hasId with an empty id,
        // which writes tvg-id="".
        if (channel.hasId && !random.chance(3))
            channel.id = QStringLiteral("ch%1.%2").arg(index).arg(random.chance(50) ? "cn" : "tv");
        // Channels fill the groups in index order. The divisor is about 0.71 × entries, e.g. 7 143
        // for 10 000 entries, so with 33 groups channel 7 000 goes to group 32; min keeps later
        // indexes in the last group.
        channel.group =
            std::min(groupCount - 1, int(qint64(index) * groupCount / (options.entries * 10 / 14 + 1)));
        if (random.chance(80))
            channel.logo = QStringLiteral("https://logo.example.org/channels/%1.png").arg(index);
        channel.routes = random.chance(30) ? 2 + random.below(3) : 1;
        // Trims the last channel's routes so that the total, and so the number of #EXTINF entries,
        // equals options.entries exactly.
        channel.routes = std::min(channel.routes, options.entries - routeTotal);
        routeTotal += channel.routes;
        channels.push_back(channel);
    }

    // Routes of a channel usually follow each other; some come much later.
    std::vector<std::pair<int, int>> order; // channel, route
    std::vector<std::pair<int, int>> late;
    for (int c = 0; c < int(channels.size()); ++c)
        for (int r = 0; r < channels[size_t(c)].routes; ++r)
            (r > 0 && random.chance(35) ? late : order).push_back({c, r});
    for (const auto& entry : late)
        order.insert(order.begin() + random.below(int(order.size()) + 1), entry);

    const QString eol = options.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    text.reserve(qsizetype(options.entries) * 240);
    text +=
        QStringLiteral("#EXTM3U x-tvg-url=\"https://epg.example.org/guide.xml.gz\" catchup=\"append\"") + eol;
    for (const auto& [c, r] : order) {
        const Channel& channel = channels[size_t(c)];
        const int host = random.below(40);
        const bool dash = random.chance(5);
        if (random.chance(12))
            text += QStringLiteral("#EXTVLCOPT:http-user-agent=") +
                    QLatin1StringView(kAgents[random.below(5)]) + eol;
        if (random.chance(6))
            text +=
                QStringLiteral("#EXTVLCOPT:http-referrer=https://www.example.com/live/%1").arg(host) + eol;
        if (dash) {
            text += QStringLiteral("#KODIPROP:inputstream.adaptive.manifest_type=mpd") + eol;
            text += QStringLiteral("#KODIPROP:inputstream.adaptive.license_type=clearkey") + eol;
            text += QStringLiteral("#KODIPROP:inputstream.adaptive.license_key=%1%2:%3%4")
                        .arg(token(random), token(random), token(random), token(random)) +
                    eol;
        }
        text += QStringLiteral("#EXTINF:-1");
        if (channel.hasId)
            text += QStringLiteral(" tvg-id=\"") + channel.id + u'"';
        text +=
            QStringLiteral(" tvg-name=\"") + channel.name + QStringLiteral("\" tvg-chno=\"%1\"").arg(c + 1);
        if (!channel.logo.isEmpty())
            text += QStringLiteral(" tvg-logo=\"") + channel.logo + u'"';
        if (random.chance(3))
            text += QStringLiteral(" http-referer=\"https://www.example.com/\"");
        if (!random.chance(4))
            text += QStringLiteral(" group-title=\"") + groups[channel.group] + u'"';
        text += u',' + channel.name + eol;
        text += QStringLiteral("http%1://cdn%2.example.net/live/%3/%4?token=%5")
                    .arg(random.chance(60) ? "s" : "")
                    .arg(host)
                    .arg(c)
                    .arg(dash ? QStringLiteral("manifest.mpd") : QStringLiteral("index.m3u8"))
                    .arg(token(random));
        if (random.chance(10))
            text += QStringLiteral("|User-Agent=%1&Referer=https://www.example.com/")
                        .arg(QLatin1StringView(kAgents[random.below(5)]));
        text += eol;
    }

    QByteArray bytes = options.bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    bytes += options.gbk ? toGbk(text) : text.toUtf8();
    return bytes;
}
