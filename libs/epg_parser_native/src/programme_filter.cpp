/*
 * Removes unwanted top-level programme elements from successive chunks of XML text before expat
 * parses them. filter looks at each '<', and scanToken classifies the token and finds its end.
 * Start tags at depth 1 go to isUnwantedProgramme, and a rejected programme is cut out up to its
 * matching end tag. m_depth, m_skipping and m_plain carry over between calls, so a programme may
 * span chunks. Once m_plain is set, the filter passes text through unchanged, except for the rest
 * of a programme already being dropped.
 */
#include "programme_filter.h"

#include "guide_error.h"

#include <cstring>

namespace epg_native {

namespace {

// Limit on how much text of an unfinished comment or CDATA section is held back outside dropped
// programmes; past it the filter switches to pass-through instead of holding more.
constexpr size_t kMaxHeld = 1024 * 1024;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        // Lowers ASCII letters only, so "UTF-8" matches "utf-8"; `lower` must already be
        // lowercase.
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lower[i]) {
            return false;
        }
    }
    return true;
}

// Name of the element or processing instruction that `tag` opens.
std::string_view tagName(std::string_view tag, size_t from) {
    size_t i = from;
    // Stops at whitespace, '/', '>' or '?', so "<programme/>" read from 1 gives "programme" and
    // "<?xml version" read from 2 gives "xml".
    while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '/' && tag[i] != '>' && tag[i] != '?') {
        ++i;
    }
    return tag.substr(from, i - from);
}

// Visits the attributes of a start tag or declaration; false when they do not
// parse as plain name="value" pairs.
template <typename Visit>
bool forEachAttribute(std::string_view tag, size_t from, Visit&& visit) {
    size_t i = from;
    for (;;) {
        while (i < tag.size() && isSpace(tag[i])) {
            ++i;
        }
        if (i >= tag.size() || tag[i] == '>' || tag[i] == '/' || tag[i] == '?') {
            return true;
        }
        const size_t nameStart = i;
        while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '=') {
            ++i;
        }
        const std::string_view name = tag.substr(nameStart, i - nameStart);
        while (i < tag.size() && isSpace(tag[i])) {
            ++i;
        }
        if (i >= tag.size() || tag[i] != '=') {
            return false;
        }
        ++i;
        while (i < tag.size() && isSpace(tag[i])) {
            ++i;
        }
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) {
            return false;
        }
        // A value ends at the next quote of the same kind, so the other kind may appear inside it;
        // there is no escaping.
        const size_t close = tag.find(tag[i], i + 1);
        if (close == std::string_view::npos) {
            return false;
        }
        // A visitor returning false ends the walk with false, just as a syntax failure does.
        if (!visit(name, tag.substr(i + 1, close - i - 1))) {
            return false;
        }
        i = close + 1;
    }
}

// Offset just past `terminator` searched from `from`, or npos.
size_t findEnd(const char* data, size_t size, size_t from, std::string_view terminator) {
    // A start past the data can only come from a token that is too short so far; npos then makes
    // the caller wait for more text.
    if (from > size) {
        return std::string_view::npos;
    }
    const size_t found = std::string_view(data + from, size - from).find(terminator);
    return found == std::string_view::npos ? found : from + found + terminator.size();
}

} // namespace

size_t ProgrammeFilter::filter(char* data, size_t size, bool last, size_t& kept) {
    size_t out = 0;
    // Compacts in place: `out` never passes `from`, so memmove only moves bytes toward the front,
    // and dropped ranges are simply never copied.
    const auto keep = [&](size_t from, size_t to) {
        if (to > from) {
            if (out != from) {
                std::memmove(data + out, data + from, to - from);
            }
            out += to - from;
        }
    };
    if (!m_started) {
        // Fewer than two bytes cannot show the encoding, so everything is held, nothing is kept,
        // and the decision waits for the next call.
        if (size < 2 && !last) {
            kept = 0;
            return size;
        }
        m_started = true;
        // UTF-16 and other wide encodings: leave it all to expat.
        if (size >= 2 &&
            (data[0] == '\0' || data[1] == '\0' || static_cast<unsigned char>(data[0]) >= 0xFE)) {
            m_plain = true;
        }
    }
    size_t feedFrom = 0;
    size_t pos = 0;
    while (!m_plain) {
        const void* lt = std::memchr(data + pos, '<', size - pos);
        if (lt == nullptr) {
            break;
        }
        // Text between tags needs no scanning: it stays inside the range from feedFrom that is
        // kept later.
        pos = static_cast<size_t>(static_cast<const char*>(lt) - data);
        size_t end = 0;
        const Scan scan = scanToken(data, size, pos, end);
        if (scan == Scan::NeedMore) {
            // With `last` nothing may be held, so the rest goes to expat as it is, or is dropped
            // if a programme is being skipped.
            if (last) {
                // Truncated markup: expat reports it, unless it sits in a dropped programme.
                m_plain = true;
                break;
            }
            if (!m_skipping) {
                // A long comment or CDATA section outside dropped programmes:
                // expat streams those, so stop holding them back.
                if (size - pos > kMaxHeld) {
                    m_plain = true;
                    break;
                }
                // The incomplete token from pos on is returned as held, and the bytes before it
                // are kept now. While skipping, nothing is kept because those bytes belong to the
                // dropped programme.
                keep(feedFrom, pos);
            }
            kept = out;
            return size - pos;
        }
        if (scan == Scan::Unusual) {
            // The bytes before this token are already gone, so expat could not be handed the whole
            // programme; the only choice left is to fail.
            if (m_skipping) {
                throw GuideError("malformed XML: unexpected markup inside a <programme> element");
            }
            m_plain = true;
            break;
        }
        if (m_startTag) {
            // Only direct children of the root are candidates. For a rejected one, the text before
            // the tag is kept and feedFrom jumps past the tag. A self-closing programme is thus
            // cut out whole, with no change of depth.
            if (!m_skipping && m_depth == 1 && isUnwantedProgramme(std::string_view(data + pos, end - pos))) {
                keep(feedFrom, pos);
                feedFrom = end;
                if (!m_selfClosing) {
                    m_skipping = true;
                    // The dropped programme counts in m_depth, like every non-self-closing start
                    // tag inside it, so its own end tag brings the depth back to 1.
                    ++m_depth;
                }
            } else if (!m_selfClosing) {
                ++m_depth;
            }
        } else if (m_endTag) {
            // An end tag with no open element is malformed; expat is left to report it.
            if (m_depth == 0) {
                m_plain = true;
                break;
            }
            --m_depth;
            // This end tag closes the dropped programme. Moving feedFrom past it removes the tag
            // too, and keeping resumes from there.
            if (m_skipping && m_depth == 1) {
                m_skipping = false;
                feedFrom = end;
            }
        }
        pos = end;
    }
    // While skipping, the rest of the chunk is part of the dropped programme. The next call starts
    // with feedFrom at 0 but keeps nothing until the end tag moves it.
    if (!m_skipping) {
        keep(feedFrom, size);
    }
    kept = out;
    return 0;
}

// Clears the three token flags, then picks the token kind from the byte after '<'. Processing
// instructions, comments, CDATA and DOCTYPE leave all three flags false, so filter does not change
// the depth for them. `end` is set only when the result is Done.
ProgrammeFilter::Scan ProgrammeFilter::scanToken(const char* data, size_t size, size_t at, size_t& end) {
    m_startTag = false;
    m_endTag = false;
    m_selfClosing = false;
    const char* p = data + at;
    const size_t available = size - at;
    if (available < 2) {
        return Scan::NeedMore;
    }
    size_t found = std::string_view::npos;
    switch (p[1]) {
    case '/':
        m_endTag = true;
        found = findEnd(data, size, at + 2, ">");
        break;
    case '?':
        found = findEnd(data, size, at + 2, "?>");
        if (found != std::string_view::npos) {
            const std::string_view pi(p, found - at);
            // Only the XML declaration is checked, with its attributes read after "<?xml". A
            // missing encoding keeps plainEncoding true, since the default is UTF-8.
            if (tagName(pi, 2) == "xml") {
                bool plainEncoding = true;
                const bool parsed =
                    forEachAttribute(pi, 5, [&](std::string_view name, std::string_view value) {
                        if (name == "encoding") {
                            plainEncoding =
                                equalsIgnoringCase(value, "utf-8") || equalsIgnoringCase(value, "us-ascii");
                        }
                        return true;
                    });
                if (!parsed || !plainEncoding) {
                    return Scan::Unusual;
                }
            }
        }
        break;
    case '!': {
        constexpr std::string_view kComment = "<!--";
        constexpr std::string_view kCData = "<![CDATA[";
        constexpr std::string_view kDoctype = "<!DOCTYPE";
        // Up to 9 bytes are compared, so a prefix cut off at the end of the chunk can still be
        // recognised.
        const std::string_view head(p, available < kCData.size() ? available : kCData.size());
        if (head.starts_with(kComment)) {
            found = findEnd(data, size, at + kComment.size(), "-->");
        } else if (head.starts_with(kCData)) {
            found = findEnd(data, size, at + kCData.size(), "]]>");
        } else if (head.starts_with(kDoctype)) {
            // Only a plain external reference: an internal subset may declare entities.
            for (size_t i = kDoctype.size(); i < available; ++i) {
                if (p[i] == '[') {
                    return Scan::Unusual;
                }
                if (p[i] == '"' || p[i] == '\'') {
                    const void* close = std::memchr(p + i + 1, p[i], available - i - 1);
                    if (close == nullptr) {
                        break;
                    }
                    i = static_cast<size_t>(static_cast<const char*>(close) - p);
                } else if (p[i] == '>') {
                    found = at + i + 1;
                    break;
                }
            }
        } else if (head.size() < kCData.size() &&
                   (kComment.starts_with(head) || kCData.starts_with(head) || kDoctype.starts_with(head))) {
            return Scan::NeedMore;
        } else {
            return Scan::Unusual;
        }
        break;
    }
    default:
        m_startTag = true;
        // Quoted attribute values are skipped so that a '>' inside one does not end the tag; an
        // unclosed quote leaves found at npos.
        for (size_t i = 1; i < available; ++i) {
            if (p[i] == '"' || p[i] == '\'') {
                const void* close = std::memchr(p + i + 1, p[i], available - i - 1);
                if (close == nullptr) {
                    break;
                }
                i = static_cast<size_t>(static_cast<const char*>(close) - p);
            } else if (p[i] == '>') {
                // Safe because i starts at 1, so p[i - 1] is at worst the '<'.
                m_selfClosing = p[i - 1] == '/';
                found = at + i + 1;
                break;
            }
        }
        break;
    }
    if (found == std::string_view::npos) {
        return Scan::NeedMore;
    }
    end = found;
    return Scan::Done;
}

bool ProgrammeFilter::isUnwantedProgramme(std::string_view tag) const {
    constexpr std::string_view kName = "programme";
    // Only elements named exactly "programme" can be dropped.
    if (tagName(tag, 1) != kName) {
        return false;
    }
    std::string_view channel;
    bool hasChannel = false;
    const bool parsed =
        forEachAttribute(tag, 1 + kName.size(), [&](std::string_view name, std::string_view value) {
            if (name != "channel") {
                return true;
            }
            // A repeated channel attribute makes the parse fail, so the tag is kept and expat
            // deals with the duplicate.
            if (hasChannel) {
                return false;
            }
            hasChannel = true;
            channel = value;
            return true;
        });
    if (!parsed) {
        // Attributes that do not parse as plain pairs are kept, so expat makes the decision.
        return false;
    }
    // Programmes without a channel are never read.
    if (!hasChannel) {
        // XmltvReader::startProgramme ignores programmes that have no channel, so dropping them
        // here changes no record.
        return true;
    }
    // References and whitespace are rewritten by expat: compare its value, not ours.
    if (channel.find_first_of("&<\t\r\n") != std::string_view::npos) {
        // For example, a value holding "&amp;" or a tab differs from what expat reports, so such a
        // programme is kept and the reader's own check decides.
        return false;
    }
    // With a null set, every programme whose channel is plain is dropped; readChannels uses this
    // mode.
    return m_wanted == nullptr || !m_wanted->contains(channel);
}

} // namespace epg_native
