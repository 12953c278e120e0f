/*
 * Streams an XMLTV guide through expat and writes either its channels or its wanted programmes as
 * reply records. run reads chunks from GuideInput, passes them through ProgrammeFilter and feeds
 * the kept bytes to expat. expat's element callbacks track depth and capture field text into
 * member strings. A null channel set selects channel mode and a non-null set selects programme
 * mode. The record count starts as a zero placeholder and is patched at the end. A programme
 * without a stop has its stop patched to the start of the next programme on its channel.
 */
#include "xmltv_reader.h"

#include "guide_error.h"
#include "programme_filter.h"
#include "xmltv_time.h"

#include <cstring>
#include <expat.h>
#include <limits>
#include <new>
#include <string_view>
#include <vector>

namespace epg_native {

namespace {

// Size of each read; the buffer grows to the held bytes plus this amount, so every read has at
// least kChunk bytes free.
constexpr int kChunk = 256 * 1024;

// Depths: the <tv> root is 1, channels and programmes 2, their fields 3.
constexpr int kRootDepth = 1;
constexpr int kRecordDepth = 2;
constexpr int kFieldDepth = 3;

// expat passes attributes as name/value pairs ending with a null name.
const char* attribute(const char** attributes, const char* name) {
    for (; attributes[0] != nullptr; attributes += 2) {
        if (std::strcmp(attributes[0], name) == 0) {
            return attributes[1];
        }
    }
    return nullptr;
}

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    // For example, "  News \n" becomes "News"; an all-whitespace text becomes empty.
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

} // namespace

void XmltvReader::readChannels(GuideInput& input, WireWriter& out) {
    // A null set makes the filter drop programmes and selects channel records.
    XmltvReader reader(out, nullptr);
    reader.run(input);
}

void XmltvReader::readProgrammes(GuideInput& input, const ChannelIdSet& channelIds, WireWriter& out) {
    XmltvReader reader(out, &channelIds);
    reader.run(input);
}

XmltvReader::XmltvReader(WireWriter& out, const ChannelIdSet* channelIds)
    : m_out(out)
    , m_channelIds(channelIds) {
    // A null encoding lets expat take the encoding from the document itself.
    m_parser = XML_ParserCreate(nullptr);
    if (m_parser == nullptr) {
        throw std::bad_alloc();
    }
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, &XmltvReader::onStart, &XmltvReader::onEnd);
    // The text handler is set only while a field is captured: most text (the
    // layout between elements, the fields and records not read) then costs
    // expat no call at all.
}

XmltvReader::~XmltvReader() {
    XML_ParserFree(m_parser);
}

void XmltvReader::run(GuideInput& input) {
    // The offset of the placeholder count is remembered so that it can be patched once parsing has
    // finished.
    m_countOffset = m_out.size();
    m_out.appendI32(0);
    ProgrammeFilter filter(m_channelIds);
    std::vector<char> buffer(kChunk);
    size_t held = 0;
    uint64_t total = 0;
    for (;;) {
        if (buffer.size() - held < kChunk) {
            buffer.resize(held + kChunk);
        }
        const size_t count = input.read(buffer.data() + held, buffer.size() - held);
        total += count;
        // The total covers the whole run, so this fires only when the very first read returns
        // nothing.
        if (total == 0) {
            throw GuideError("the file is empty");
        }
        // A read of 0 marks the end: the filter then holds nothing back, and expat is told the
        // document is complete.
        const bool last = count == 0;
        const size_t size = held + count;
        size_t kept = 0;
        held = filter.filter(buffer.data(), size, last, kept);
        if (XML_Parse(m_parser, buffer.data(), static_cast<int>(kept), last) != XML_STATUS_OK) {
            // An exception parked by a handler stopped the parser, so it is raised in place of
            // expat's generic error.
            if (m_error) {
                std::rethrow_exception(m_error);
            }
            throw GuideError("malformed XML at line " + std::to_string(XML_GetCurrentLineNumber(m_parser)) +
                             ", column " + std::to_string(XML_GetCurrentColumnNumber(m_parser) + 1) + ": " +
                             XML_ErrorString(XML_GetErrorCode(m_parser)));
        }
        if (last) {
            break;
        }
        // The held tail, an incomplete token, moves to the front so that the next read appends
        // right after it.
        std::memmove(buffer.data(), buffer.data() + size - held, held);
    }
    m_out.patchI32(m_countOffset, m_count);
}

// Expat is C: nothing may unwind through it, so handlers park the exception
// and stop the parser; run() raises it again.
void XmltvReader::fail(std::exception_ptr error) {
    // XML_FALSE stops the parser without the option to resume, so XML_Parse fails and run raises
    // the parked exception.
    m_error = std::move(error);
    XML_StopParser(m_parser, XML_FALSE);
}

void XmltvReader::onStart(void* self, const char* name, const char** attributes) {
    auto* reader = static_cast<XmltvReader*>(self);
    // After a failure, callbacks still arriving for the same buffer do nothing.
    if (reader->m_error) {
        return;
    }
    try {
        reader->startElement(name, attributes);
    } catch (...) {
        reader->fail(std::current_exception());
    }
}

void XmltvReader::onEnd(void* self, const char* /*name*/) {
    auto* reader = static_cast<XmltvReader*>(self);
    if (reader->m_error) {
        return;
    }
    try {
        reader->endElement();
    } catch (...) {
        reader->fail(std::current_exception());
    }
}

void XmltvReader::onText(void* self, const char* text, int length) {
    auto* reader = static_cast<XmltvReader*>(self);
    if (reader->m_error) {
        return;
    }
    try {
        // m_capture is non-null here because this handler is installed only while a field is being
        // captured. Text may arrive in several pieces, which are appended.
        reader->m_capture->append(text, static_cast<size_t>(length));
    } catch (...) {
        reader->fail(std::current_exception());
    }
}

void XmltvReader::startElement(const char* name, const char** attributes) {
    // Every element changes the depth, including ones not read, so endElement always pairs with
    // this call.
    ++m_depth;
    if (m_depth == kRootDepth) {
        if (std::strcmp(name, "tv") != 0) {
            throw GuideError(std::string("not an XMLTV guide (the root element is <") + name + ">)");
        }
    } else if (m_depth == kRecordDepth) {
        if (m_channelIds == nullptr && std::strcmp(name, "channel") == 0) {
            startChannel(attributes);
        } else if (m_channelIds != nullptr && std::strcmp(name, "programme") == 0) {
            startProgramme(attributes);
        }
    } else if (m_depth == kFieldDepth && m_inRecord) {
        if (m_channelIds == nullptr) {
            // Only the first display-name, title or desc of a record is captured. Text of elements
            // nested inside a captured field is appended too, since capture lasts until the depth
            // returns to m_captureDepth.
            if (!m_hasName && std::strcmp(name, "display-name") == 0) {
                m_hasName = true;
                m_capture = &m_name;
            }
        } else if (!m_hasTitle && std::strcmp(name, "title") == 0) {
            m_hasTitle = true;
            m_capture = &m_title;
        } else if (!m_hasDescription && std::strcmp(name, "desc") == 0) {
            m_hasDescription = true;
            m_capture = &m_description;
        }
        if (m_capture != nullptr) {
            m_captureDepth = m_depth;
            XML_SetCharacterDataHandler(m_parser, &XmltvReader::onText);
        }
    }
}

void XmltvReader::endElement() {
    // m_captureDepth is 0 when nothing is captured, and m_depth is at least 1 here, so the two
    // cannot match by accident.
    if (m_depth == m_captureDepth) {
        m_capture = nullptr;
        m_captureDepth = 0;
        XML_SetCharacterDataHandler(m_parser, nullptr);
    } else if (m_depth == kRecordDepth && m_inRecord) {
        m_inRecord = false;
        if (m_channelIds == nullptr) {
            finishChannel();
        } else {
            finishProgramme();
        }
    }
    --m_depth;
}

void XmltvReader::startChannel(const char** attributes) {
    const char* id = attribute(attributes, "id");
    // A channel without an id yields no record at all.
    if (id == nullptr) {
        return;
    }
    m_inRecord = true;
    m_id.assign(id);
    m_name.clear();
    m_hasName = false;
}

void XmltvReader::startProgramme(const char** attributes) {
    const char* channel = attribute(attributes, "channel");
    // A programme on an unwanted channel, or one without a readable start, is skipped. This also
    // covers programmes the filter kept, such as those whose channel holds references.
    if (channel == nullptr || !m_channelIds->contains(std::string_view(channel))) {
        return;
    }
    const char* startText = attribute(attributes, "start");
    const std::optional<int64_t> start = startText != nullptr ? parseXmltvTime(startText) : std::nullopt;
    if (!start) {
        return;
    }
    const char* stopText = attribute(attributes, "stop");
    const std::optional<int64_t> stop = stopText != nullptr ? parseXmltvTime(stopText) : std::nullopt;
    m_inRecord = true;
    m_id.assign(channel);
    m_start = *start;
    m_hasStop = stop.has_value();
    // Without a stop, the start stands in until a later programme on the same channel patches it.
    m_stop = stop.value_or(*start);
    m_title.clear();
    m_description.clear();
    m_hasTitle = false;
    m_hasDescription = false;
}

// Ids stay verbatim: they are matched byte for byte against programme channels.
void XmltvReader::finishChannel() {
    countRecord();
    m_out.appendText(m_id);
    m_out.appendText(trimmed(m_name));
}

void XmltvReader::finishProgramme() {
    countRecord();
    // If the last programme on this channel had no stop, it now ends where this one starts;
    // m_openStops holds at most one offset per channel.
    if (const auto open = m_openStops.find(std::string_view(m_id)); open != m_openStops.end()) {
        m_out.patchI64(open->second, m_start);
        m_openStops.erase(open);
    }
    m_out.appendText(m_id);
    m_out.appendText(trimmed(m_title));
    m_out.appendI64(m_start);
    if (!m_hasStop) {
        // size() before the append is the offset of the stop value about to be written.
        m_openStops.emplace(m_id, m_out.size());
    }
    m_out.appendI64(m_stop);
    m_out.appendOptionalText(m_hasDescription ? std::optional<std::string_view>(trimmed(m_description))
                                              : std::nullopt);
    // The two remaining optional texts are always written as absent.
    m_out.appendBool(false);
    m_out.appendBool(false);
}

void XmltvReader::countRecord() {
    // The count is patched into an i32, so it stops at INT32_MAX.
    if (m_count == std::numeric_limits<int32_t>::max()) {
        throw GuideError("the guide holds more records than a reply can carry");
    }
    ++m_count;
}

} // namespace epg_native
