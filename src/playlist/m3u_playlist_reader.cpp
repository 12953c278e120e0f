/*
 * Splits playlist text into lines and reads each line into pending state for the next entry. That
 * state is filled from an #EXTINF line, header and licence properties, and VLC options. An address
 * line then completes the entry, hands it to the sink and clears the pending state. UTF-16 text
 * and UTF-8 bytes run through the same templates, so both readings behave alike. The only
 * differences are where pending info is stored and whether a bytes sink takes the entry. Group
 * titles are cached across entries so equal titles share one string.
 */
#include "m3u_playlist_reader.h"

#include "m3u_line_patterns.h"
#include "shared_texts.h"
#include "shell/app_error.h"
#include "text_spaces.h"
#include "utf8_decoder.h"

#include <cstring>
#include <memory>
#include <type_traits>

using namespace TextSpaces;

namespace {

// Gives -1 for anything but a hex digit; percentDecoded() treats a negative result as a malformed
// escape.
int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

QString toText(QStringView text) {
    return text.toString();
}

// Unlike QString::fromUtf8(), keeps a leading U+FEFF.
QString toText(QByteArrayView text) {
    if (text.isEmpty())
        return QString();
    Utf8Decoder decoder(Utf8Decoder::Mode::Lenient);
    // UTF-8 never takes fewer bytes than the UTF-16 units it decodes to, so sizing by the byte
    // count leaves room. resize() then trims the string to the end the decoder returns.
    QString out(text.size() + 4, Qt::Uninitialized);
    auto* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* const end = decoder.finish(decoder.decode(text, begin));
    out.resize(end - begin);
    return out;
}

void appendUtf8(QByteArray& bytes, QStringView text) {
    bytes += text.toUtf8();
}

void appendUtf8(QByteArray& bytes, QByteArrayView text) {
    bytes += text;
}

// The escape at text[i] as the message shows it: three UTF-16 units.
QString escapeShown(QStringView text, qsizetype i) {
    // An escape cut off by the end shows only what is there, e.g. "%4" at the end of the text
    // shows "%4".
    return text.sliced(i, std::min<qsizetype>(3, text.size() - i)).toString();
}

QString escapeShown(QByteArrayView text, qsizetype i) {
    // Three characters take at most twelve bytes.
    const QString shown = toText(text.sliced(i, std::min<qsizetype>(12, text.size() - i)));
    // Cut to three UTF-16 units, as the text version shows, so both readings produce the same
    // message.
    return shown.first(std::min<qsizetype>(3, shown.size()));
}

// Escapes give UTF-8 bytes; "+" stays "+". Characters outside ASCII are kept
// as they are rather than refused.
template <typename View>
QString percentDecoded(View text) {
    // With no "%" there is nothing to decode, and the text is taken as it stands without a UTF-8
    // check.
    if (indexOfAscii(text, '%') < 0)
        return toText(text);
    const auto* const u = units(text);
    QByteArray bytes;
    bytes.reserve(text.size());
    // `run` is where the stretch of text not yet copied into `bytes` begins.
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size();) {
        if (u[i] != '%') {
            ++i;
            continue;
        }
        // The plain stretch before the escape goes in as UTF-8, so `bytes` holds UTF-8 throughout
        // and decodes in one pass.
        appendUtf8(bytes, text.sliced(run, i - run));
        // A "%" with fewer than two hex digits after it throws, e.g. "%4" at the end or "%G1".
        const int high = i + 1 < text.size() ? hexValue(u[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hexValue(u[i + 2]) : -1;
        if (high < 0 || low < 0)
            throw AppError(
                QStringLiteral("Malformed percent escape \"%1\" in the stream headers of a playlist entry")
                    .arg(escapeShown(text, i)));
        // "%C3%A9" adds the bytes 0xC3 and 0xA9 here, which the strict decode below turns into
        // "é".
        bytes += char(high * 16 + low);
        i += 3;
        run = i;
    }
    appendUtf8(bytes, text.sliced(run));

    // Strict mode makes a null result from decode() or finish() mean the bytes were not UTF-8.
    // finish() is skipped once decode() has already failed.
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

// Equal to an ASCII literal.
template <typename View, size_t N>
bool is(View text, const char (&literal)[N]) {
    // N counts the literal's terminating zero, hence N - 1. Each unit is compared with the
    // literal's byte as unsigned, so only exact ASCII matches pass.
    if (text.size() != qsizetype(N - 1))
        return false;
    const auto* const u = units(text);
    for (size_t i = 0; i < N - 1; ++i)
        if (u[i] != uchar(literal[i]))
            return false;
    return true;
}

// An ASCII literal as a view of the reader's kind.
template <typename View, size_t N>
View literal(const char16_t (&wide)[N], const char (&narrow)[N]) {
    // Both arrays come from one macro argument, so they hold the same characters and the chosen
    // view matches the reader's kind.
    if constexpr (std::is_same_v<View, QStringView>)
        return QStringView(wide, qsizetype(N - 1));
    else
        return QByteArrayView(narrow, qsizetype(N - 1));
}
// Pasting u"" before the literal makes a UTF-16 copy of the same text, so one spelling gives both
// arrays with equal N.
#define QUORVEL_LITERAL(View, text) literal<View>(u"" text, text)

// Starts with an ASCII literal.
template <typename View, size_t N>
bool startsWith(View text, const char (&literal)[N]) {
    if (text.size() < qsizetype(N - 1))
        return false;
    const auto* const u = units(text);
    for (size_t i = 0; i < N - 1; ++i)
        if (u[i] != uchar(literal[i]))
            return false;
    return true;
}

template <typename View>
bool hasSchemeSeparator(View line) {
    const auto* const u = units(line);
    for (qsizetype i = indexOfAscii(line, ':'); i >= 0; i = indexOfAscii(line, ':', i + 1))
        if (i + 2 < line.size() && u[i + 1] == '/' && u[i + 2] == '/')
            return true;
    return false;
}

template <typename View, typename F>
void forEachPiece(View text, char separator, F&& f) {
    // Every separator ends a piece, so "a&&b" gives "a", "", "b", a trailing "&" gives a final
    // empty piece, and empty text gives one empty piece.
    qsizetype start = 0;
    for (qsizetype end; (end = indexOfAscii(text, separator, start)) >= 0; start = end + 1)
        f(text.sliced(start, end - start));
    f(text.sliced(start));
}

// Every entry takes its stream type from one of these two strings.
const QString kHls = QStringLiteral("hls");
const QString kMpd = QStringLiteral("mpd");

} // namespace

// Without a bytes sink, bytesOnly() is false, and entries read from UTF-8 also reach `sink` as
// M3UChannel.
M3UPlaylistReader::M3UPlaylistReader(EntrySink sink)
    : m_sink(std::move(sink)) {}

M3UPlaylistReader::M3UPlaylistReader(EntrySink sink, BytesSink bytesSink)
    : m_sink(std::move(sink))
    , m_bytesSink(std::move(bytesSink)) {}

void M3UPlaylistReader::append(QStringView text) {
    qsizetype start = 0;
    // A line left open by the last call is completed by this text up to its first "\n". Text with
    // no "\n" at all only lengthens that line.
    if (!m_partial.isEmpty()) {
        const qsizetype end = text.indexOf(u'\n');
        if (end < 0) {
            m_partial += text;
            return;
        }
        m_partial += text.first(end);
        readLine(QStringView(m_partial));
        m_partial.resize(0);
        start = end + 1;
    }
    // A "\r" before "\n" stays in the line; readLine() trims it.
    for (qsizetype end; (end = text.indexOf(u'\n', start)) >= 0; start = end + 1)
        readLine(text.sliced(start, end - start));
    m_partial += text.sliced(start);
}

void M3UPlaylistReader::appendUtf8(QByteArrayView bytes) {
    // Marks the reader as reading bytes, so finish() reads `m_partialUtf8` rather than
    // `m_partial`.
    m_utf8 = true;
    const auto* const data = reinterpret_cast<const char*>(bytes.data());
    qsizetype start = 0;
    if (!m_partialUtf8.isEmpty()) {
        const void* found = std::memchr(data, '\n', size_t(bytes.size()));
        if (!found) {
            m_partialUtf8 += bytes;
            return;
        }
        const qsizetype end = static_cast<const char*>(found) - data;
        m_partialUtf8 += bytes.first(end);
        readLine(QByteArrayView(m_partialUtf8));
        m_partialUtf8.resize(0);
        start = end + 1;
    }
    for (;;) {
        const void* found = std::memchr(data + start, '\n', size_t(bytes.size() - start));
        if (!found)
            break;
        const qsizetype end = static_cast<const char*>(found) - data;
        readLine(bytes.sliced(start, end - start));
        start = end + 1;
    }
    m_partialUtf8 += bytes.sliced(start);
}

void M3UPlaylistReader::finish() {
    // A reader gets only one kind of input, so only one partial line can hold anything. Assigning
    // empty objects frees the buffers; an empty last line is dropped by readLine().
    if (m_utf8) {
        readLine(QByteArrayView(m_partialUtf8));
        m_partialUtf8 = QByteArray();
    } else {
        readLine(QStringView(m_partial));
        m_partial = QString();
    }
}

template <typename View>
void M3UPlaylistReader::readLine(View line) {
    line = trimmed(line);
    if (line.isEmpty())
        return;
    // Lines starting with "#" that match no known tag, such as "#EXTGRP:", are ignored, and the
    // tags match case-sensitively.
    if (units(line)[0] == '#') {
        if (startsWith(line, "#EXTM3U"))
            readHeader(line);
        else if (startsWith(line, "#EXTINF:"))
            readInfo(line);
        else if (startsWith(line, "#KODIPROP:"))
            readProperty(line);
        else if (startsWith(line, "#EXTVLCOPT:"))
            readVlcOption(line);
        return;
    }
    // Lines that are neither tags nor addresses leave the pending entry untouched.
    if (hasSchemeSeparator(line))
        readAddress(line);
}

template <typename View>
void M3UPlaylistReader::readHeader(View line) {
    // A later header with an address replaces an earlier one; a header without one keeps the
    // address already read.
    if (const auto address = M3ULinePatterns::findGuideAddress(line))
        m_epgUrl = toText(*address);
}

template <typename View>
void M3UPlaylistReader::readInfo(View line) {
    View attributes;
    View nameView;
    // An #EXTINF line that does not match leaves any pending info and headers as they were.
    if (!M3ULinePatterns::matchInfo(line, &attributes, &nameView))
        return;

    // These views point into `line` and are used only before it goes away.
    std::optional<View> id, logo, group, referer, origin, userAgent;
    // A later duplicate wins.
    M3ULinePatterns::forEachAttribute(attributes, [&](View key, View value) {
        // Most attributes are none of these; the length sorts them out cheaply.
        switch (key.size()) {
        case 6:
            if (is(key, "tvg-id"))
                id = value;
            break;
        case 8:
            if (is(key, "tvg-logo"))
                logo = value;
            break;
        case 11:
            if (is(key, "group-title"))
                group = value;
            else if (is(key, "http-origin"))
                origin = value;
            break;
        case 12:
            if (is(key, "http-referer"))
                referer = value;
            break;
        case 15:
            if (is(key, "http-user-agent"))
                userAgent = value;
            break;
        }
    });

    // Headers from attributes join those already collected for this entry from #EXTVLCOPT or
    // #KODIPROP lines read before it.
    if (!bytesOnly()) {
        if (referer)
            m_headers.set(QStringLiteral("Referer"), toText(*referer));
        if (origin)
            m_headers.set(QStringLiteral("Origin"), toText(*origin));
        if (userAgent)
            m_headers.set(QStringLiteral("User-Agent"), toText(*userAgent));
    }
    // With no tvg-id the name serves as id. `idIsName` is also true when tvg-id equals the name,
    // e.g. tvg-id="News" and the name "News", letting keepInfo share the name instead of copying
    // it.
    keepInfo(id ? *id : nameView, nameView, logo ? *logo : View(), group ? *group : View(),
             !id || *id == nameView);
}

// Replaces any earlier pending info, so of two #EXTINF lines before an address the second wins.
void M3UPlaylistReader::keepInfo(QStringView id, QStringView name, QStringView logo, QStringView group,
                                 bool idIsName) {
    PendingInfo info;
    info.name = name.toString();
    info.id = idIsName ? info.name : id.toString();
    if (!logo.isEmpty())
        info.logo = logo.toString();
    if (!group.isEmpty())
        info.group = sharedGroup(group);
    m_info = std::move(info);
}

void M3UPlaylistReader::keepInfo(QByteArrayView id, QByteArrayView name, QByteArrayView logo,
                                 QByteArrayView group, bool idIsName) {
    // The views point into the current line, which is gone once the next line is read, so their
    // bytes are copied into the entry's buffers. `id` is left as it was when it equals the name,
    // and finishEntry() reads `name` instead.
    PendingBytes& info = m_bytesInfo;
    info.present = true;
    info.idIsName = idIsName;
    info.name.assign(name.data(), size_t(name.size()));
    if (!idIsName)
        info.id.assign(id.data(), size_t(id.size()));
    info.logo.assign(logo.data(), size_t(logo.size()));
    info.group.assign(group.data(), size_t(group.size()));
}

template <typename View>
void M3UPlaylistReader::readProperty(View line) {
    View name;
    View value;
    if (!M3ULinePatterns::matchOption(line, QUORVEL_LITERAL(View, "#KODIPROP:"), &name, &value))
        return;
    // Stream headers are read even when only bytes are delivered, while the other properties are
    // skipped then. Property names here match case-sensitively.
    if (is(name, "inputstream.adaptive.stream_headers"))
        readStreamHeaders(value);
    else if (bytesOnly())
        return;
    else if (is(name, "inputstream.adaptive.license_key"))
        m_licenseKey = toText(value);
    else if (is(name, "inputstream.adaptive.license_type"))
        m_licenseType = toText(value);
    else if (is(name, "inputstream.adaptive.manifest_type"))
        m_manifestType = toText(value);
}

template <typename View>
void M3UPlaylistReader::readVlcOption(View line) {
    if (bytesOnly())
        return;
    View name;
    View value;
    if (!M3ULinePatterns::matchOption(line, QUORVEL_LITERAL(View, "#EXTVLCOPT:"), &name, &value))
        return;
    // Option names here match without regard to ASCII case, unlike the #KODIPROP names.
    if (equalsLowerAscii(name, QLatin1StringView("http-referer")))
        m_headers.set(QStringLiteral("Referer"), toText(value));
    else if (equalsLowerAscii(name, QLatin1StringView("http-origin")))
        m_headers.set(QStringLiteral("Origin"), toText(value));
    else if (equalsLowerAscii(name, QLatin1StringView("http-user-agent")))
        m_headers.set(QStringLiteral("User-Agent"), toText(value));
}

// Read even when the headers are not kept: a malformed escape fails the read.
template <typename View>
void M3UPlaylistReader::readStreamHeaders(View value) {
    const qsizetype firstAmp = indexOfAscii(value, '&');
    if (firstAmp >= 0) {
        const qsizetype secondAmp = indexOfAscii(value, '&', firstAmp + 1);
        const View second =
            value.sliced(firstAmp + 1, (secondAmp < 0 ? value.size() : secondAmp) - firstAmp - 1);
        if (indexOfAscii(second, '=') >= 0) {
            forEachPiece(value, '&', [&](View piece) {
                const qsizetype eq = indexOfAscii(piece, '=');
                if (eq < 0 || indexOfAscii(piece, '=', eq + 1) >= 0)
                    return; // not exactly two parts
                // The name is decoded as well as the value; either can throw, also when the header
                // is not kept.
                const QString name = percentDecoded(trimmed(piece.first(eq)));
                QString decoded = percentDecoded(trimmed(piece.sliced(eq + 1)));
                if (!bytesOnly())
                    m_headers.set(name, decoded);
            });
            return;
        }
    }
    // The fallback splits at the first "=" only and does no decoding, so the value keeps any
    // further "=" or "&".
    const qsizetype eq = indexOfAscii(value, '=');
    if (eq >= 0 && !bytesOnly())
        m_headers.set(toText(trimmed(value.first(eq))), toText(trimmed(value.sliced(eq + 1))));
}

template <typename View>
void M3UPlaylistReader::readPipeParameters(View text) {
    // Pieces without "=" are skipped. Names match without regard to ASCII case, values are kept
    // undecoded, and parameters other than these three are ignored.
    forEachPiece(text, '&', [&](View piece) {
        const qsizetype eq = indexOfAscii(piece, '=');
        if (eq < 0)
            return;
        const View name = trimmed(piece.first(eq));
        const View value = trimmed(piece.sliced(eq + 1));
        if (equalsLowerAscii(name, QLatin1StringView("referer")))
            m_headers.set(QStringLiteral("Referer"), toText(value));
        else if (equalsLowerAscii(name, QLatin1StringView("origin")))
            m_headers.set(QStringLiteral("Origin"), toText(value));
        else if (equalsLowerAscii(name, QLatin1StringView("user-agent")))
            m_headers.set(QStringLiteral("User-Agent"), toText(value));
    });
}

template <typename View>
void M3UPlaylistReader::readAddress(View line) {
    // An address with no #EXTINF before it is dropped, and so is everything gathered for it, so
    // stray options do not carry over to the next entry.
    if (!hasInfo()) {
        clearPending();
        return;
    }
    View url = line;
    // The URL is what precedes the first "|", and only the text up to a second "|" is read for
    // parameters. Those parameters are skipped when only bytes are delivered, since headers are
    // not kept then.
    if (const qsizetype bar = indexOfAscii(line, '|'); bar >= 0) {
        url = line.first(bar);
        if (!bytesOnly()) {
            const qsizetype next = indexOfAscii(line, '|', bar + 1);
            readPipeParameters(line.sliced(bar + 1, (next < 0 ? line.size() : next) - bar - 1));
        }
    }
    finishEntry(url);
}

void M3UPlaylistReader::fillDetails(M3UChannel& entry) {
    // MPD is chosen for a non-empty licence key or a manifest type of exactly "dash" or "mpd";
    // anything else, absent types included, gives HLS.
    const bool keyed = m_licenseKey && !m_licenseKey->isEmpty();
    const bool dash = m_manifestType && (*m_manifestType == u"dash" || *m_manifestType == u"mpd");
    entry.streamType = keyed || dash ? kMpd : kHls;
    entry.licenseType = std::move(m_licenseType);
    entry.licenseKey = std::move(m_licenseKey);
    // An entry gets a headers map only when at least one header was collected.
    if (!m_headers.isEmpty())
        entry.headers = m_headers.sharedMap();
}

// Only called after readAddress() has checked hasInfo(), so `m_info` holds a value here.
void M3UPlaylistReader::finishEntry(QStringView url) {
    M3UChannel entry;
    entry.id = std::move(m_info->id);
    entry.name = std::move(m_info->name);
    entry.url = url.toString();
    if (!m_info->logo.isEmpty())
        entry.logo = std::move(m_info->logo);
    entry.group = std::move(m_info->group);
    fillDetails(entry);
    clearPending();
    m_sink(std::move(entry));
}

void M3UPlaylistReader::finishEntry(QByteArrayView url) {
    const PendingBytes& info = m_bytesInfo;
    const QByteArrayView name(info.name.data(), qsizetype(info.name.size()));
    const QByteArrayView id =
        info.idIsName ? name : QByteArrayView(info.id.data(), qsizetype(info.id.size()));
    const QByteArrayView logo(info.logo.data(), qsizetype(info.logo.size()));
    const QByteArrayView group(info.group.data(), qsizetype(info.group.size()));
    // The bytes sink gets views into the pending buffers and the current line, which stay valid
    // only until the sink returns.
    if (m_bytesSink) {
        M3UEntryBytes entry{id, name, url, std::nullopt, group};
        if (!logo.isEmpty())
            entry.logo = logo;
        m_bytesSink(entry);
        clearPending();
        return;
    }
    M3UChannel entry;
    auto [entryName, entryId, entryUrl, entryLogo] =
        decodeSharingOneBlock<4>({name, info.idIsName ? QByteArrayView() : id, url, logo}, m_scratch);
    entry.name = std::move(entryName);
    entry.id = info.idIsName ? entry.name : std::move(entryId);
    entry.url = std::move(entryUrl);
    if (!logo.isEmpty())
        entry.logo = std::move(entryLogo);
    // The group goes through sharedGroup() rather than the block decode, so equal titles share one
    // string across entries.
    if (!group.isEmpty())
        entry.group = sharedGroup(group);
    fillDetails(entry);
    clearPending();
    m_sink(std::move(entry));
}

void M3UPlaylistReader::clearPending() {
    // The guide address and the group cache are not pending state and stay across entries.
    m_info.reset();
    m_bytesInfo.present = false;
    m_headers.clear();
    m_licenseKey.reset();
    m_licenseType.reset();
    m_manifestType.reset();
}

QString M3UPlaylistReader::sharedGroup(QByteArrayView group) {
    // Neighbouring entries usually share a group, so comparing with the last title's bytes avoids
    // decoding again. The cached bytes are updated before decoding so the next call can compare
    // against them.
    if (group == QByteArrayView(m_lastGroupUtf8))
        return m_lastGroup;
    m_lastGroupUtf8 = group.toByteArray();
    return sharedGroup(toText(group));
}

QString M3UPlaylistReader::sharedGroup(QStringView group) {
    // The last title is checked first, and the set is searched only on a change of group.
    if (group == m_lastGroup)
        return m_lastGroup;
    if (const auto found = m_groups.find(group); found != m_groups.end()) {
        m_lastGroup = *found;
    } else {
        m_lastGroup = group.toString();
        // Past kGroupLimit (65536) titles the set stops growing. A new title is then still
        // returned, but it is shared only with the entries that follow it directly with the same
        // group.
        if (m_groups.size() < kGroupLimit)
            m_groups.insert(m_lastGroup);
    }
    return m_lastGroup;
}
