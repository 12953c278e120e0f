#include "m3u_playlist_reader.h"

#include "m3u_line_patterns.h"
#include "shell/app_error.h"
#include "text_spaces.h"
#include "utf8_decoder.h"

#include <cstring>
#include <memory>

using namespace TextSpaces;

namespace {

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Escapes give UTF-8 bytes; "+" stays "+". Characters outside ASCII are kept
// as they are rather than refused.
QString percentDecoded(QStringView text) {
    if (!text.contains(u'%'))
        return text.toString();
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] != u'%') {
            ++i;
            continue;
        }
        bytes += text.sliced(run, i - run).toUtf8();
        const int high = i + 1 < text.size() ? hexValue(text[i + 1].unicode()) : -1;
        const int low = i + 2 < text.size() ? hexValue(text[i + 2].unicode()) : -1;
        if (high < 0 || low < 0)
            throw AppError(
                QStringLiteral("Malformed percent escape \"%1\" in the stream headers of a playlist entry")
                    .arg(text.sliced(i, std::min<qsizetype>(3, text.size() - i))));
        bytes += char(high * 16 + low);
        i += 3;
        run = i;
    }
    bytes += text.sliced(run).toUtf8();

    Utf8Decoder decoder(Utf8Decoder::Mode::Strict);
    QString out(bytes.size() + 4, Qt::Uninitialized);
    auto* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* end = decoder.decode(bytes, begin);
    if (end)
        end = decoder.finish(end);
    if (!end)
        throw AppError(
            QStringLiteral("Percent escapes in the stream headers of a playlist entry are not UTF-8: ") +
            decoder.error());
    out.resize(end - begin);
    return out;
}

template <size_t N>
bool is(QStringView text, const char16_t (&literal)[N]) {
    return text.size() == qsizetype(N - 1) &&
           std::memcmp(text.utf16(), literal, (N - 1) * sizeof(char16_t)) == 0;
}

bool hasSchemeSeparator(QStringView line) {
    for (qsizetype i = line.indexOf(u':'); i >= 0; i = line.indexOf(u':', i + 1))
        if (i + 2 < line.size() && line[i + 1] == u'/' && line[i + 2] == u'/')
            return true;
    return false;
}

const QString kHls = QStringLiteral("hls");
const QString kMpd = QStringLiteral("mpd");

} // namespace

M3UPlaylistReader::M3UPlaylistReader(EntrySink sink)
    : m_sink(std::move(sink)) {}

void M3UPlaylistReader::append(QStringView text) {
    qsizetype start = 0;
    if (!m_partial.isEmpty()) {
        const qsizetype end = text.indexOf(u'\n');
        if (end < 0) {
            m_partial += text;
            return;
        }
        m_partial += text.first(end);
        readLine(m_partial);
        m_partial.resize(0);
        start = end + 1;
    }
    for (qsizetype end; (end = text.indexOf(u'\n', start)) >= 0; start = end + 1)
        readLine(text.sliced(start, end - start));
    m_partial += text.sliced(start);
}

void M3UPlaylistReader::finish() {
    readLine(m_partial);
    m_partial = QString();
}

void M3UPlaylistReader::readLine(QStringView line) {
    line = trimmed(line);
    if (line.isEmpty())
        return;
    if (line[0] == u'#') {
        if (line.startsWith(u"#EXTM3U"))
            readHeader(line);
        else if (line.startsWith(u"#EXTINF:"))
            readInfo(line);
        else if (line.startsWith(u"#KODIPROP:"))
            readProperty(line);
        else if (line.startsWith(u"#EXTVLCOPT:"))
            readVlcOption(line);
        return;
    }
    if (hasSchemeSeparator(line))
        readAddress(line);
}

void M3UPlaylistReader::readHeader(QStringView line) {
    if (const auto address = M3ULinePatterns::findGuideAddress(line))
        m_epgUrl = address->toString();
}

void M3UPlaylistReader::readInfo(QStringView line) {
    QStringView attributes;
    QStringView nameView;
    if (!M3ULinePatterns::matchInfo(line, &attributes, &nameView))
        return;

    std::optional<QStringView> id, logo, group, referer, origin, userAgent;
    // A later duplicate wins.
    M3ULinePatterns::forEachAttribute(attributes, [&](QStringView key, QStringView value) {
        // Most attributes are none of these; the length sorts them out cheaply.
        switch (key.size()) {
        case 6:
            if (is(key, u"tvg-id"))
                id = value;
            break;
        case 8:
            if (is(key, u"tvg-logo"))
                logo = value;
            break;
        case 11:
            if (is(key, u"group-title"))
                group = value;
            else if (is(key, u"http-origin"))
                origin = value;
            break;
        case 12:
            if (is(key, u"http-referer"))
                referer = value;
            break;
        case 15:
            if (is(key, u"http-user-agent"))
                userAgent = value;
            break;
        }
    });

    if (referer)
        m_headers.set(QStringLiteral("Referer"), referer->toString());
    if (origin)
        m_headers.set(QStringLiteral("Origin"), origin->toString());
    if (userAgent)
        m_headers.set(QStringLiteral("User-Agent"), userAgent->toString());

    PendingInfo info;
    info.name = nameView.toString();
    info.id = id ? (*id == nameView ? info.name : id->toString()) : info.name;
    if (logo)
        info.logo = logo->toString();
    if (group && !group->isEmpty())
        info.group = sharedGroup(*group);
    m_info = std::move(info);
}

void M3UPlaylistReader::readProperty(QStringView line) {
    QStringView name;
    QStringView value;
    if (!M3ULinePatterns::matchOption(line, u"#KODIPROP:", &name, &value))
        return;
    if (is(name, u"inputstream.adaptive.stream_headers"))
        readStreamHeaders(value);
    else if (is(name, u"inputstream.adaptive.license_key"))
        m_licenseKey = value.toString();
    else if (is(name, u"inputstream.adaptive.license_type"))
        m_licenseType = value.toString();
    else if (is(name, u"inputstream.adaptive.manifest_type"))
        m_manifestType = value.toString();
}

void M3UPlaylistReader::readVlcOption(QStringView line) {
    QStringView name;
    QStringView value;
    if (!M3ULinePatterns::matchOption(line, u"#EXTVLCOPT:", &name, &value))
        return;
    if (equalsLowerAscii(name, QLatin1StringView("http-referer")))
        m_headers.set(QStringLiteral("Referer"), value.toString());
    else if (equalsLowerAscii(name, QLatin1StringView("http-origin")))
        m_headers.set(QStringLiteral("Origin"), value.toString());
    else if (equalsLowerAscii(name, QLatin1StringView("http-user-agent")))
        m_headers.set(QStringLiteral("User-Agent"), value.toString());
}

void M3UPlaylistReader::readStreamHeaders(QStringView value) {
    const qsizetype firstAmp = value.indexOf(u'&');
    if (firstAmp >= 0) {
        const qsizetype secondAmp = value.indexOf(u'&', firstAmp + 1);
        const QStringView second =
            value.sliced(firstAmp + 1, (secondAmp < 0 ? value.size() : secondAmp) - firstAmp - 1);
        if (second.contains(u'=')) {
            for (const QStringView piece : value.tokenize(u'&')) {
                const qsizetype eq = piece.indexOf(u'=');
                if (eq < 0 || piece.indexOf(u'=', eq + 1) >= 0)
                    continue; // not exactly two parts
                const QString name = percentDecoded(trimmed(piece.first(eq)));
                m_headers.set(name, percentDecoded(trimmed(piece.sliced(eq + 1))));
            }
            return;
        }
    }
    const qsizetype eq = value.indexOf(u'=');
    if (eq >= 0)
        m_headers.set(trimmed(value.first(eq)).toString(), trimmed(value.sliced(eq + 1)).toString());
}

void M3UPlaylistReader::readPipeParameters(QStringView text) {
    for (const QStringView piece : text.tokenize(u'&')) {
        const qsizetype eq = piece.indexOf(u'=');
        if (eq < 0)
            continue;
        const QStringView name = trimmed(piece.first(eq));
        const QStringView value = trimmed(piece.sliced(eq + 1));
        if (equalsLowerAscii(name, QLatin1StringView("referer")))
            m_headers.set(QStringLiteral("Referer"), value.toString());
        else if (equalsLowerAscii(name, QLatin1StringView("origin")))
            m_headers.set(QStringLiteral("Origin"), value.toString());
        else if (equalsLowerAscii(name, QLatin1StringView("user-agent")))
            m_headers.set(QStringLiteral("User-Agent"), value.toString());
    }
}

void M3UPlaylistReader::readAddress(QStringView line) {
    if (!m_info) {
        clearPending();
        return;
    }
    QStringView url = line;
    if (const qsizetype bar = line.indexOf(u'|'); bar >= 0) {
        url = line.first(bar);
        const qsizetype next = line.indexOf(u'|', bar + 1);
        readPipeParameters(line.sliced(bar + 1, (next < 0 ? line.size() : next) - bar - 1));
    }

    M3UChannel entry;
    entry.id = std::move(m_info->id);
    entry.name = std::move(m_info->name);
    entry.url = url.toString();
    if (!m_info->logo.isEmpty())
        entry.logo = std::move(m_info->logo);
    entry.group = std::move(m_info->group);
    const bool keyed = m_licenseKey && !m_licenseKey->isEmpty();
    const bool dash = m_manifestType && (*m_manifestType == u"dash" || *m_manifestType == u"mpd");
    entry.streamType = keyed || dash ? kMpd : kHls;
    entry.licenseType = std::move(m_licenseType);
    entry.licenseKey = std::move(m_licenseKey);
    if (!m_headers.isEmpty())
        entry.headers = m_headers.sharedMap();
    clearPending();
    m_sink(std::move(entry));
}

void M3UPlaylistReader::clearPending() {
    m_info.reset();
    m_headers.clear();
    m_licenseKey.reset();
    m_licenseType.reset();
    m_manifestType.reset();
}

QString M3UPlaylistReader::sharedGroup(QStringView group) {
    if (group == m_lastGroup)
        return m_lastGroup;
    if (const auto found = m_groups.find(group); found != m_groups.end()) {
        m_lastGroup = *found;
    } else {
        m_lastGroup = group.toString();
        if (m_groups.size() < kGroupLimit)
            m_groups.insert(m_lastGroup);
    }
    return m_lastGroup;
}
