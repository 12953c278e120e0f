#pragma once

#include "channel_id_set.h"
#include "guide_input.h"
#include "wire_writer.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <unordered_map>

struct XML_ParserStruct;

namespace epg_native {

// Streams an XMLTV document through expat and appends the wanted records to a
// reply as they complete: a list of channels, or the programmes of a set of
// channels. Nothing but the record being read is kept besides the reply.
class XmltvReader {
public:
    // Reads `<channel>` entries.
    static void readChannels(GuideInput& input, WireWriter& out);
    // Reads `<programme>` entries whose channel is in `channelIds`.
    static void readProgrammes(GuideInput& input, const ChannelIdSet& channelIds, WireWriter& out);

private:
    XmltvReader(WireWriter& out, const ChannelIdSet* channelIds);
    ~XmltvReader();
    XmltvReader(const XmltvReader&) = delete;
    XmltvReader& operator=(const XmltvReader&) = delete;

    void run(GuideInput& input);

    static void onStart(void* self, const char* name, const char** attributes);
    static void onEnd(void* self, const char* name);
    static void onText(void* self, const char* text, int length);

    void startElement(const char* name, const char** attributes);
    void endElement();
    void startChannel(const char** attributes);
    void startProgramme(const char** attributes);
    void finishChannel();
    void finishProgramme();
    void countRecord();
    void fail(std::exception_ptr error);

    XML_ParserStruct* m_parser = nullptr;
    WireWriter& m_out;
    const ChannelIdSet* m_channelIds;
    size_t m_countOffset = 0;
    int32_t m_count = 0;
    std::exception_ptr m_error;

    int m_depth = 0;
    // Depth of the element whose text is being collected into m_capture, 0 when none.
    int m_captureDepth = 0;
    std::string* m_capture = nullptr;

    bool m_inRecord = false;
    std::string m_id;
    std::string m_name;
    std::string m_title;
    std::string m_description;
    bool m_hasName = false;
    bool m_hasTitle = false;
    bool m_hasDescription = false;
    int64_t m_start = 0;
    bool m_hasStop = false;
    int64_t m_stop = 0;

    // Offset of the stop field of each requested channel's last programme that
    // came without a stop time; the next programme of that channel ends it.
    std::unordered_map<std::string, size_t, TransparentStringHash, std::equal_to<>> m_openStops;
};

} // namespace epg_native
