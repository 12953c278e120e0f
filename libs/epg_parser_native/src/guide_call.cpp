/*
 * Turns one call into one complete reply message: it decodes the argument buffer, opens the guide
 * source and streams channels or programmes into a WireWriter after the success byte. guarded
 * catches every failure and replaces the reply with an error reply, so a failure halfway through
 * discards the partial payload. runGuideCall and runGuideCallOn share run and differ only in how
 * the source is obtained.
 */
#include "guide_call.h"

#include "epg_parser_native.h"
#include "file_source.h"
#include "guide_error.h"
#include "guide_input.h"
#include "utf8.h"
#include "wire_reader.h"
#include "wire_writer.h"
#include "xmltv_reader.h"

#include <new>
#include <string>

namespace epg_native {

namespace {

struct Arguments {
    std::string path;
    ChannelIdSet channelIds;
};

Arguments decodeArguments(int32_t function, const uint8_t* data, size_t length) {
    // The function number is checked before any byte is decoded, so an unknown number is reported
    // as such whatever the buffer holds.
    if (function != EPG_NATIVE_FN_PARSE_CHANNELS_ONLY && function != EPG_NATIVE_FN_PARSE_FOR_CHANNELS) {
        throw GuideError("Unknown function number " + std::to_string(function));
    }
    WireReader reader(data, length);
    Arguments arguments;
    arguments.path = reader.readText("guide file path");
    if (arguments.path.empty()) {
        throw GuideError("Invalid call arguments: the guide file path is empty");
    }
    // Checked here, before the path is quoted in any message.
    if (arguments.path.find('\0') != std::string::npos) {
        throw GuideError("Invalid call arguments: the guide file path contains a NUL character");
    }
    if (function == EPG_NATIVE_FN_PARSE_FOR_CHANNELS) {
        for (std::string& id : reader.readTextList("channel id list")) {
            // Inserting into a set collapses duplicate ids, so a channel asked for twice is
            // matched once.
            arguments.channelIds.insert(std::move(id));
        }
        reader.readI32("day count"); // accepted and ignored: every date is returned
    }
    // Bytes left after the arguments fail the call instead of being ignored.
    reader.expectEnd();
    return arguments;
}

void readGuide(int32_t function, const Arguments& arguments, RawSource& source, WireWriter& out) {
    GuideInput input(source);
    if (function == EPG_NATIVE_FN_PARSE_CHANNELS_ONLY) {
        XmltvReader::readChannels(input, out);
    } else {
        XmltvReader::readProgrammes(input, arguments.channelIds, out);
    }
}

WireWriter errorReply(uint8_t kind, std::string_view message) {
    WireWriter out;
    out.appendU8(kind);
    // The message may quote the path or an exception text, so it is forced into valid UTF-8 here.
    out.appendText(toValidUtf8(message));
    return out;
}

std::string fileError(const std::string& path, const char* reason) {
    return "Cannot read guide file \"" + path + "\": " + reason;
}

// Maps GuideError to kind 1, and bad_alloc or any other exception to kind 3. If building the error
// reply itself throws, that exception leaves guarded, which is the only way runGuideCall throws.
template <typename Body>
WireWriter guarded(Body&& body) {
    try {
        return body();
    } catch (const GuideError& error) {
        return errorReply(EPG_NATIVE_REPLY_FAILED, error.what());
    } catch (const std::bad_alloc&) {
        return errorReply(EPG_NATIVE_REPLY_UNEXPECTED, "Out of memory in the guide library");
    } catch (const std::exception& error) {
        return errorReply(EPG_NATIVE_REPLY_UNEXPECTED,
                          std::string("Unexpected failure in the guide library: ") + error.what());
    } catch (...) {
        return errorReply(EPG_NATIVE_REPLY_UNEXPECTED, "Unexpected failure in the guide library");
    }
}

template <typename OpenSource>
WireWriter run(int32_t function, const uint8_t* data, size_t length, OpenSource&& openSource) {
    return guarded([&] {
        const Arguments arguments = decodeArguments(function, data, length);
        WireWriter out;
        out.appendU8(EPG_NATIVE_REPLY_SUCCESS);
        // Only errors from opening and reading the source get the path prefix, e.g. "Cannot read
        // guide file \"/g.xml\": file not found". Argument errors thrown by decodeArguments pass
        // through unchanged.
        try {
            openSource(arguments.path,
                       [&](RawSource& source) { readGuide(function, arguments, source, out); });
        } catch (const GuideError& error) {
            throw GuideError(fileError(arguments.path, error.what()));
        }
        return out;
    });
}

} // namespace

WireWriter runGuideCall(int32_t function, const uint8_t* buffer, int32_t capacity, int32_t length) {
    // Checked before any byte is read. For example, length 10 with capacity 8 gives "Invalid call
    // arguments: buffer of 10 bytes with capacity 8". A null buffer with length 0 passes this
    // check.
    if (length < 0 || capacity < 0 || length > capacity || (buffer == nullptr && length > 0)) {
        return errorReply(EPG_NATIVE_REPLY_FAILED, "Invalid call arguments: buffer of " +
                                                       std::to_string(length) + " bytes with capacity " +
                                                       std::to_string(capacity) +
                                                       (buffer == nullptr ? " at a null address" : ""));
    }
    return run(function, buffer, static_cast<size_t>(length), [](const std::string& path, auto&& read) {
        // The file lives only inside this lambda, so it is closed as soon as reading ends or
        // throws.
        FileSource file(path);
        read(file);
    });
}

WireWriter runGuideCallOn(int32_t function, const uint8_t* arguments, size_t length, RawSource& source) {
    // The path is still decoded and checked by decodeArguments but never opened.
    return run(function, arguments, length, [&](const std::string&, auto&& read) { read(source); });
}

} // namespace epg_native
