// Tests of the guide library through its exported C entry points, on guide
// files written by the tests themselves.

#include "test_support.h"

#include <functional>
#include <map>
#include <memory>

using namespace epg_test;

namespace {

// Channels that must be skipped sit beside those that count: one without an id, a programme, and a
// display-name nested inside another element. kChannelGuideChannels lists what the reader must
// return.
const char* const kChannelGuide = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE tv SYSTEM "xmltv.dtd">
<tv generator-info-name="test">
  <channel id="one.tv">
    <display-name lang="en">  One &amp; Only
    </display-name>
    <display-name>Second name</display-name>
    <icon src="http://example.invalid/1.png"/>
  </channel>
  <channel><display-name>No id</display-name></channel>
  <channel id="cdata.tv"><display-name><![CDATA[<Café> & "Co"]]></display-name></channel>
  <programme start="20240101000000 +0000" channel="one.tv"><title>Not a channel</title></programme>
  <channel id="zh.tv"><url>http://example.invalid</url><extra><display-name>nested</display-name></extra><display-name>&#x4E2D;&#25991; TV</display-name></channel>
  <channel id=" spaced id "/>
</tv>
)";

// Only the first display-name of a channel counts. It is trimmed, with entities, CDATA and
// character references decoded. An id keeps its spaces, and a channel without a name yields an
// empty one.
const std::vector<Channel> kChannelGuideChannels = {
    {"one.tv", "One & Only"}, {"cdata.tv", "<Café> & \"Co\""}, {"zh.tv", "中文 TV"}, {" spaced id ", ""}};

// Asked for ids a, c and absent, only three programmes qualify. The ones on "b", on "A" in a
// different case, with no channel or with no start are dropped. The first title and the first desc
// win.
const char* const kProgrammeGuide = R"(<?xml version="1.0"?>
<tv>
  <channel id="a"><display-name>A</display-name></channel>
  <programme start="20240315123045 +0000" stop="20240315133045 +0000" channel="a">
    <title lang="en">  First &amp; foremost </title><title lang="de">Erste</title>
    <sub-title>Part one</sub-title>
    <desc><![CDATA[Line <1>]]> &lt;2&gt;</desc><desc>Second description</desc>
    <category>News</category>
  </programme>
  <programme start="20240315123045 +0000" stop="20240315133045 +0000" channel="b"><title>B</title></programme>
  <programme start="20240315133045 +0000" stop="20240315143045 +0000" channel="c"><title>C</title><desc/></programme>
  <programme start="20240315133045 +0000" stop="20240315143045 +0000" channel="A"><title>Other case</title></programme>
  <programme start="20240315133045 +0000" stop="20240315143045 +0000"><title>No channel</title></programme>
  <programme stop="20240315143045 +0000" channel="a"><title>No start</title></programme>
  <programme start="20240315133045 +0000" stop="20240315143045 +0000" channel="a"/>
</tv>
)";

// Produces channels * programmesPerChannel programmes interleaved by channel, so each channel's
// programmes are spread over the whole file rather than grouped.
std::string bigGuide(int channels, int programmesPerChannel) {
    std::string xml = "<tv>\n";
    for (int c = 0; c < channels; ++c) {
        xml += "<channel id=\"ch" + std::to_string(c) + "\"><display-name>Channel " + std::to_string(c) +
               "</display-name></channel>\n";
    }
    for (int p = 0; p < programmesPerChannel; ++p) {
        for (int c = 0; c < channels; ++c) {
            xml += "<programme start=\"20240101000000 +0100\" stop=\"20240101003000 +0100\" channel=\"ch" +
                   std::to_string(c) + "\"><title>Show " + std::to_string(p) +
                   "</title><desc>Some description text &amp; more</desc></programme>\n";
        }
    }
    return xml + "</tv>\n";
}

void checkOutcome(const Outcome& outcome, const std::string& context) {
    EPG_CHECK(outcome.kind == EPG_NATIVE_REPLY_SUCCESS, context + ": " + outcome.error);
}

// --- boundary ---------------------------------------------------------------

void testBuffersAndHash() {
    EPG_CHECK(epg_native_interface_hash() == EPG_NATIVE_INTERFACE_HASH, "interface hash");
    // A negative capacity yields null, while zero capacity gives a real buffer that can be freed;
    // freeing null must be harmless.
    EPG_CHECK(epg_native_buffer_new(-1) == nullptr, "negative capacity");
    uint8_t* empty = epg_native_buffer_new(0);
    EPG_CHECK(empty != nullptr, "zero capacity");
    // A failed resize returns null without freeing, so empty must still be freed after it.
    EPG_CHECK(epg_native_buffer_resize(empty, -1) == nullptr, "negative resize keeps the buffer");
    epg_native_buffer_free(empty);
    epg_native_buffer_free(nullptr);

    Arguments arguments;
    // Arguments starts at a capacity of 8 or less, so this text and list force at least one
    // resize. The text's 4-byte length prefix comes first, hence offset 4 in the compare.
    arguments.text("kept across growth").texts({"x", "y"});
    EPG_CHECK(arguments.capacity() >= arguments.length() && arguments.capacity() > 8, "buffer grew");
    uint8_t* buffer = arguments.release();
    EPG_CHECK(std::memcmp(buffer + 4, "kept across growth", 18) == 0, "content survives resize");
    epg_native_buffer_free(buffer);

    Arguments noReply;
    noReply.text("x");
    // With no callback there is nowhere to answer, so dispatch refuses at once with NO_REPLY
    // instead of accepting the call.
    EPG_CHECK(epg_native_dispatch(1, noReply.release(), 8, 5, nullptr, nullptr) ==
                  EPG_NATIVE_DISPATCH_NO_REPLY,
              "a call without a reply callback is refused");
}

void testByteExactReplies() {
    TempDir dir;
    // A programme without description: seven fields ending in three zero bytes.
    const auto path = dir.file("one.xml", R"(<tv><programme start="19700101000100 +0000"
        stop="19700101000200 +0000" channel="c"><title>T</title></programme></tv>)");
    Arguments arguments;
    // Function 2 takes a path, a list of channel ids and a day count, here 7.
    arguments.text(path).texts({"c"}).i32(7);
    // Reads as kind 0, count 1, id "c", title "T", then start 60 and stop 120, each as eight
    // little-endian bytes.
    const std::vector<uint8_t> expected = {0, 1, 0, 0, 0, 1, 0,   0, 0, 'c', 1, 0, 0, 0, 'T', 60, 0,
                                           0, 0, 0, 0, 0, 0, 120, 0, 0, 0,   0, 0, 0, 0, 0,   0,  0};
    EPG_CHECK(call(EPG_NATIVE_FN_PARSE_FOR_CHANNELS, arguments) == expected, "programme reply bytes");

    // Counts are bytes, not characters, both ways.
    std::string euros;
    // Each € is three bytes in UTF-8, so 100 of them make 300 bytes but only 100 characters, which
    // catches any code that counts characters instead of bytes.
    for (int i = 0; i < 100; ++i) {
        euros += "€";
    }
    const auto named = dir.file("euro.xml", "<tv><channel id=\"e\"><display-name>" + euros +
                                                "</display-name></channel></tv>");
    const Outcome channels = channelsOf(named);
    EPG_CHECK(channels.channels.size() == 1 && channels.channels[0].displayName == euros, "300-byte name");
    // The path itself is over 300 bytes and names no file, and the error must quote it in full.
    const Outcome missing = channelsOf(dir.path(euros));
    EPG_CHECK(missing.kind == EPG_NATIVE_REPLY_FAILED && missing.error.find(euros) != std::string::npos,
              "a 300-byte path arrives whole: " + missing.error);

    // An empty list matches no channel, so the call succeeds with no programmes rather than
    // failing.
    const Outcome none = programmesOf(path, {});
    EPG_CHECK(none.kind == EPG_NATIVE_REPLY_SUCCESS && none.programmes.empty(), "an empty id list is valid");
}

void testMalformedArguments() {
    struct Case {
        const char* name;
        int32_t function;
        std::function<void(Arguments&)> write;
        const char* expected;
    };
    const std::string path = "/nonexistent/guide.xml";
    // Function 1 takes only a path, and function 2 takes a path, an id list and a day count. Each
    // case must fail with a message containing expected. The absurd count 0x7FFFFFFF is followed
    // by one i32 only and must be reported as truncated.
    const std::vector<Case> cases = {
        {"unknown function", 5, [&](Arguments& a) { a.text(path); }, "Unknown function number 5"},
        {"no arguments", 1, [](Arguments&) {}, "guide file path is truncated"},
        {"negative text length", 1, [](Arguments& a) { a.i32(-3); }, "guide file path has a negative length"},
        {"text longer than buffer", 1, [](Arguments& a) { a.i32(50).raw("short"); },
         "guide file path is truncated"},
        {"invalid UTF-8", 1, [](Arguments& a) { a.text("bad\xC3\x28"); },
         "guide file path is not valid UTF-8"},
        {"overlong UTF-8", 1, [](Arguments& a) { a.text("\xC0\xAF"); }, "is not valid UTF-8"},
        {"UTF-16 surrogate", 1, [](Arguments& a) { a.text("\xED\xA0\x80"); }, "is not valid UTF-8"},
        {"trailing bytes", 1, [&](Arguments& a) { a.text(path).raw("xy"); }, "2 unexpected bytes"},
        {"missing id list", 2, [&](Arguments& a) { a.text(path); }, "channel id list is truncated"},
        {"negative id count", 2, [&](Arguments& a) { a.text(path).i32(-1); }, "negative element count"},
        {"absurd id count", 2, [&](Arguments& a) { a.text(path).i32(0x7FFFFFFF).i32(0); },
         "channel id list is truncated"},
        {"invalid id", 2, [&](Arguments& a) { a.text(path).i32(1).text("\xFF"); },
         "channel id list element 0 is not valid UTF-8"},
        {"missing day count", 2, [&](Arguments& a) { a.text(path).texts({"a"}); }, "day count is truncated"},
        {"NUL in path", 1, [](Arguments& a) { a.text(std::string("a\0b", 3)); },
         "guide file path contains a NUL character"},
        {"empty path", 1, [](Arguments& a) { a.text(""); }, "guide file path is empty"},
    };
    for (const Case& c : cases) {
        Arguments arguments;
        c.write(arguments);
        // decode is told the function so it knows which success layout to read; only the failed
        // kind and message matter here.
        const Outcome outcome = decode(c.function, call(c.function, arguments));
        EPG_CHECK(outcome.kind == EPG_NATIVE_REPLY_FAILED &&
                      outcome.error.find(c.expected) != std::string::npos,
                  std::string(c.name) + ": " + outcome.error);
    }

    // Buffer descriptions that do not add up.
    struct BufferCase {
        const char* name;
        bool null;
        int32_t capacity;
        int32_t length;
    };
    // Buffer, capacity and length disagree here, yet dispatch still accepts each call and reports
    // the problem through the reply.
    for (const BufferCase& c :
         {BufferCase{"length over capacity", false, 8, 9}, BufferCase{"negative length", false, 8, -1},
          BufferCase{"null buffer", true, 8, 4}}) {
        PendingReply pending;
        auto reply = pending.promise.get_future();
        // In the null case, capacity 8 and length 4 describe a buffer that does not exist.
        uint8_t* buffer = c.null ? nullptr : epg_native_buffer_new(8);
        EPG_CHECK(epg_native_dispatch(1, buffer, c.capacity, c.length, &PendingReply::receive, &pending) ==
                      EPG_NATIVE_DISPATCH_ACCEPTED,
                  c.name);
        const Outcome outcome = decode(1, reply.get());
        EPG_CHECK(outcome.kind == EPG_NATIVE_REPLY_FAILED &&
                      outcome.error.find("Invalid call arguments") != std::string::npos,
                  std::string(c.name) + ": " + outcome.error);
    }
}

// --- guide content ------------------------------------------------------------

void testChannelsInEveryContainer() {
    TempDir dir;
    // Splitting at the middle lets two-members.xml.gz hold two concatenated gzip members, which
    // must read as one continuous document.
    const std::string xml = kChannelGuide;
    const std::string half1 = xml.substr(0, xml.size() / 2);
    const std::string half2 = xml.substr(xml.size() / 2);
    // Compression is recognised by content, not by file name: gzip data named .xml and plain data
    // named .gz must both parse, with or without a byte order mark.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"plain.xml", xml},
        {"with-bom.xml", "\xEF\xBB\xBF" + xml},
        {"compressed.xml.gz", gzip(xml)},
        {"compressed-but-named.xml", gzip(xml)},
        {"plain-but-named.xml.gz", xml},
        {"two-members.xml.gz", gzip(half1) + gzip(half2)},
    };
    for (const auto& [name, content] : files) {
        const Outcome outcome = channelsOf(dir.file(name, content));
        checkOutcome(outcome, name);
        EPG_CHECK(outcome.channels == kChannelGuideChannels, name + ": channel list");
    }

    // The bytes follow the declared ISO-8859-1 encoding, and the expected name is UTF-8, so the
    // reader must convert rather than pass bytes through.
    const Outcome latin1 = channelsOf(dir.file(
        "latin1.xml",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><tv><channel id=\"fr\"><display-name>T\xE9l\xE9</"
        "display-name></channel></tv>"));
    EPG_CHECK((latin1.channels == std::vector<Channel>{{"fr", "Télé"}}),
              "ISO-8859-1 names come out as UTF-8");
}

void testProgrammeSelectionAndFields() {
    TempDir dir;
    const auto path = dir.file("guide.xml", kProgrammeGuide);
    // absent is not in the file and simply contributes nothing.
    const Outcome outcome = programmesOf(path, {"a", "c", "absent"});
    checkOutcome(outcome, "programmes");
    // 1710505845 is the start "20240315123045 +0000". The self-closing programme gives an empty
    // title and no description, while <desc/> gives an empty description.
    const std::vector<Programme> expected = {
        {"a", "First & foremost", 1710505845, 1710509445, "Line <1> <2>"},
        {"c", "C", 1710509445, 1710513045, ""},
        {"a", "", 1710509445, 1710513045, std::nullopt},
    };
    EPG_CHECK(outcome.programmes == expected, "requested channels only, in file order, first title and desc");

    // Named .gz.xml, so only content detection can find that it is compressed.
    const Outcome gzipped =
        programmesOf(dir.file("guide.gz.xml", gzip(kProgrammeGuide)), {"a", "c", "absent"});
    EPG_CHECK(gzipped.programmes == expected, "same programmes from gzip");
    // The file has channel "b", so asking for "B" must find nothing.
    EPG_CHECK(programmesOf(path, {"B"}).programmes.empty(), "ids are case-sensitive");
}

void testTimeStamps() {
    struct Case {
        const char* text;
        std::optional<int64_t> expected;
    };
    // "+0130" is 5400 seconds east, so 1710505845 - 5400 = 1710500445, and "-0500" adds 18000.
    // Rejected are 2023-02-29, 13 digits, month 13, hour 25, zone +2500, trailing text, EST, the
    // ISO 8601 form, an empty string and 20 digits.
    const std::vector<Case> cases = {
        {"20240315123045 +0000", 1710505845},
        {"20240315123045 +0130", 1710500445},
        {"20240315123045 -0500", 1710523845},
        {"20240315123045+0200", 1710498645},
        {"20240315123045", 1710505845},
        {"  20240315123045   +0100 ", 1710502245},
        {"20240315123045 +01:00", 1710502245},
        {"20240315123045 +01", 1710502245},
        {"20240315123045 UTC", 1710505845},
        {"20240315123045 GMT", 1710505845},
        {"202403151230 +0000", 1710505800},
        {"2024031512", 1710504000},
        {"20240315", 1710460800},
        {"202403", 1709251200},
        {"2024", 1704067200},
        {"20240229000000 +0000", 1709164800},
        {"19700101000000 +0100", -3600},
        {"20230229000000 +0000", std::nullopt},
        {"2024031512304 +0000", std::nullopt},
        {"20241315000000 +0000", std::nullopt},
        {"20240315250000 +0000", std::nullopt},
        {"20240315123045 +2500", std::nullopt},
        {"20240315123045 +0000 x", std::nullopt},
        {"20240315123045 EST", std::nullopt},
        {"2024-03-15T12:30:45Z", std::nullopt},
        {"", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    // All cases go into one guide on channel t, each titled with its index. An index missing from
    // the reply means that start was rejected and its programme dropped.
    std::string xml = "<tv>";
    for (size_t i = 0; i < cases.size(); ++i) {
        xml += std::string("<programme channel=\"t\" stop=\"20240101000000\" start=\"") + cases[i].text +
               "\"><title>" + std::to_string(i) + "</title></programme>";
    }
    xml += "</tv>";
    TempDir dir;
    const Outcome outcome = programmesOf(dir.file("times.xml", xml), {"t"});
    checkOutcome(outcome, "time stamps");
    std::map<size_t, int64_t> starts;
    for (const Programme& programme : outcome.programmes) {
        // The title carries the case index, which maps each returned start back to its case.
        starts[std::stoul(programme.title)] = programme.start;
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto found = starts.find(i);
        const std::optional<int64_t> actual =
            found == starts.end() ? std::nullopt : std::optional<int64_t>(found->second);
        EPG_CHECK(actual == cases[i].expected, std::string("\"") + cases[i].text + "\" gave " +
                                                   (actual ? std::to_string(*actual) : "nothing"));
    }
}

void testMissingStopTimes() {
    TempDir dir;
    // open has no stop, so it ends at channel a's next start, 01:00. The invalid stop of bad stop
    // is treated as missing and ends at 02:00. last has no later programme on b, so its stop
    // equals its start.
    const auto path = dir.file("stops.xml", R"(<tv>
      <programme start="20240101000000" channel="a"><title>open</title></programme>
      <programme start="20240101003000" stop="20240101010000" channel="b"><title>b</title></programme>
      <programme start="20240101010000" stop="bogus" channel="a"><title>bad stop</title></programme>
      <programme start="20240101020000" stop="20240101030000" channel="a"><title>closed</title></programme>
      <programme start="20240101040000" channel="b"><title>last</title></programme>
    </tv>)");
    // 2024-01-01 00:00 UTC; these starts carry no zone, so they are read as UTC.
    const int64_t midnight = 1704067200;
    const std::vector<Programme> expected = {
        {"a", "open", midnight, midnight + 3600, std::nullopt},
        {"b", "b", midnight + 1800, midnight + 3600, std::nullopt},
        {"a", "bad stop", midnight + 3600, midnight + 7200, std::nullopt},
        {"a", "closed", midnight + 7200, midnight + 10800, std::nullopt},
        {"b", "last", midnight + 14400, midnight + 14400, std::nullopt},
    };
    EPG_CHECK(programmesOf(path, {"a", "b"}).programmes == expected,
              "a missing stop ends at the channel's next start, else at its own start");
}

// Programmes of channels nobody asked for are dropped before expat reads them;
// markup that only looks like their end, and values expat rewrites, must not
// fool that. Each guide is also read with the marked spot on a 256 KiB read
// boundary and a few bytes around it.
void testProgrammeSkipping() {
    struct Case {
        const char* name;
        std::string guide; // "|" marks the spot that is moved onto a read boundary
        std::vector<std::string> ids;
        std::vector<std::string> titles;
    };
    // Builds one programme with a fixed start and the given attributes and body.
    const auto programme = [](const std::string& attributes, const std::string& body) {
        return "<programme start=\"20240101000000 +0000\" " + attributes + ">" + body + "</programme>\n";
    };
    // The one programme on channel a. Cases that request a expect exactly its title A once, so a
    // wanted copy hidden inside skipped markup must not appear.
    const std::string wanted = programme("channel=\"a\"", "<title>A</title>");
    // Comment, CDATA and processing-instruction cases hide a fake end tag and a wanted programme
    // inside an unwanted one. Reference, entity, Latin-1 and whitespace cases match ids against
    // the attribute value after expat decodes it. In odd attributes, a value holding "/>a>" must
    // not end the start tag.
    const std::vector<Case> cases = {
        {"plain", "<tv>" + programme("channel=\"b\"", "|<title>B</title>") + wanted + "</tv>", {"a"}, {"A"}},
        {"character reference",
         "<tv>|" + programme("channel=\"&#97;\"", "<title>ref</title>") + "</tv>",
         {"a"},
         {"ref"}},
        {"entity",
         "<tv>" + programme("channel=\"x&amp;y\"", "<title>amp</title>") + "|</tv>",
         {"x&y"},
         {"amp"}},
        {"single quotes",
         "<tv>|" + programme("channel='a'", "<title>q</title>") +
             programme("channel='b\"'", "<title>no</title>") + "</tv>",
         {"a"},
         {"q"}},
        {"whitespace normalised",
         "<tv>" + programme("channel=\"a\tb\"", "<title>tab</title>") + "|</tv>",
         {"a b"},
         {"tab"}},
        {"comment",
         "<tv>" + programme("channel=\"b\"", "<!-- </programme>|" + wanted + " -->") + wanted + "</tv>",
         {"a"},
         {"A"}},
        {"cdata",
         "<tv>" + programme("channel=\"b\"", "<title><![CDATA[</programme>|" + wanted + "]]></title>") +
             wanted + "</tv>",
         {"a"},
         {"A"}},
        {"processing instruction",
         "<tv>" + programme("channel=\"b\"", "<?pi </programme>|" + wanted + "?>") + wanted + "</tv>",
         {"a"},
         {"A"}},
        {"nested",
         "<tv>" + programme("channel=\"b\"", "|" + wanted + "<title>B</title>") + wanted + "</tv>",
         {"a"},
         {"A"}},
        {"not a record", "<tv><x>|" + wanted + "</x>" + wanted + "</tv>", {"a"}, {"A"}},
        {"odd attributes",
         "<tv>" + programme("x=\"/>a>\" channel = \"b\"|", "<title>B</title>") +
             "<programme channel=\"b\" start=\"20240101000000\"/>" + wanted + "</tv>",
         {"a"},
         {"A"}},
        {"end tag with space",
         "<tv>|<programme channel=\"b\"><title>B</title></programme\n >" + wanted + "</tv>",
         {"a"},
         {"A"}},
        {"internal entity",
         "<!DOCTYPE tv [<!ENTITY c \"a\">]><tv>|" + programme("channel=\"&c;\"", "<title>E</title>") +
             "</tv>",
         {"a"},
         {"E"}},
        {"latin-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><tv>|" +
             programme("channel=\"\xE9\"", "<title>L</title>") + "</tv>",
         {"\xC3\xA9"},
         {"L"}},
        {"crlf and bom",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<tv>\r\n|" +
             programme("channel=\"b\"\r\n", "<title>B</title>") + "\r\n" + wanted + "</tv>\r\n",
         {"a"},
         {"A"}},
    };
    TempDir dir;
    constexpr size_t kBoundary = 256 * 1024;
    for (const Case& c : cases) {
        // The marker is found and then removed, so mark is the offset of the spot in the real
        // guide.
        const size_t mark = c.guide.find('|');
        const std::string guide = c.guide.substr(0, mark) + c.guide.substr(mark + 1);
        // Padding goes right after the root start tag, where extra spaces do not change the parse.
        const size_t root = guide.find("<tv>") + 4;
        for (const size_t shift : {size_t{0}, size_t{1}, size_t{3}, size_t{9}, size_t{17}, size_t{40}}) {
            std::string padded = guide;
            if (shift > 0) {
                // Inserting kBoundary - mark + shift - 20 spaces before the spot moves it to
                // kBoundary + shift - 20. Shifts 1 to 40 therefore place it from 19 bytes before
                // the boundary to 20 after, and shift 0 reads the guide unpadded.
                padded.insert(root, std::string(kBoundary - mark + shift - 20, ' '));
            }
            const std::string context = std::string(c.name) + ", shift " + std::to_string(shift);
            const Outcome outcome = programmesOf(dir.file("skip.xml", padded), c.ids);
            checkOutcome(outcome, context);
            std::vector<std::string> titles;
            for (const Programme& p : outcome.programmes) {
                titles.push_back(p.title);
            }
            EPG_CHECK(titles == c.titles, context);
        }
    }
}

void testBadFiles() {
    TempDir dir;
    // 2000 programmes, so halving the plain or compressed text cuts deep inside the document.
    const std::string big = bigGuide(20, 100);
    const std::string compressed = gzip(big);
    std::string badChecksum = compressed;
    // A gzip member ends with a 4-byte CRC-32 and a 4-byte size, so size - 8 is the first CRC
    // byte. Flipping one bit there breaks only the data check.
    badChecksum[badChecksum.size() - 8] = static_cast<char>(badChecksum[badChecksum.size() - 8] ^ 0x01);
    struct Case {
        const char* name;
        std::optional<std::string> content; // none: the file does not exist
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"missing.xml", std::nullopt, "file not found"},
        {"empty.xml", std::string(), "the file is empty"},
        {"empty.xml.gz", gzip(""), "the file is empty"},
        {"truncated.xml.gz", compressed.substr(0, compressed.size() / 2), "the gzip data is truncated"},
        {"header-only.xml.gz", compressed.substr(0, 5), "the gzip data is truncated"},
        {"bad-checksum.xml.gz", badChecksum, "the gzip data is corrupt (incorrect data check)"},
        {"mismatched.xml", std::string("<tv>\n<channel id=\"a\">\n</tv>"), "malformed XML at line 3"},
        {"unclosed.xml", big.substr(0, big.size() / 2), "malformed XML"},
        {"binary.xml", std::string("\x01\x02\x03garbage", 10), "malformed XML"},
        {"bad-utf8.xml",
         std::string("<tv><channel id=\"a\"><display-name>\xFF</display-name></channel></tv>"),
         "malformed XML"},
        {"unknown-encoding.xml", std::string("<?xml version=\"1.0\" encoding=\"x-nothing\"?><tv/>"),
         "unknown encoding"},
        {"page.html", std::string("<html><body>Not found</body></html>"),
         "not an XMLTV guide (the root element is <html>)"},
    };
    for (const Case& c : cases) {
        const std::string path = c.content ? dir.file(c.name, *c.content) : dir.path(c.name);
        // Both functions must report every file problem with the same prefix, which quotes the
        // path.
        for (const Outcome& outcome : {channelsOf(path), programmesOf(path, {"ch1"})}) {
            EPG_CHECK(outcome.kind == EPG_NATIVE_REPLY_FAILED &&
                          outcome.error.starts_with("Cannot read guide file \"" + path + "\": ") &&
                          outcome.error.find(c.expected) != std::string::npos,
                      std::string(c.name) + ": " + outcome.error);
        }
    }
    // A directory must fail as well; its message is not checked.
    const Outcome directory = channelsOf(dir.path(""));
    EPG_CHECK(directory.kind == EPG_NATIVE_REPLY_FAILED, "a directory: " + directory.error);
}

// --- threads ------------------------------------------------------------------

void testConcurrentCalls() {
    TempDir dir;
    const std::string big = bigGuide(30, 200);
    const auto plain = dir.file("big.xml", big);
    const auto compressed = dir.file("big.xml.gz", gzip(big));
    const auto missing = dir.path("missing.xml");

    // Twelve calls mix functions and files. Every i with i % 4 == 3 uses the missing file, the
    // others alternate plain and gzip, and every i divisible by 3 reads channels only. Each
    // programme call asks for its own channel ch<i>.
    constexpr int kCalls = 12;
    std::vector<std::unique_ptr<PendingReply>> pending;
    std::vector<std::future<std::vector<uint8_t>>> replies;
    std::vector<int32_t> functions;
    for (int i = 0; i < kCalls; ++i) {
        pending.push_back(std::make_unique<PendingReply>());
        replies.push_back(pending.back()->promise.get_future());
        Arguments arguments;
        const auto& path = i % 4 == 3 ? missing : (i % 2 == 0 ? plain : compressed);
        const int32_t function =
            i % 3 == 0 ? EPG_NATIVE_FN_PARSE_CHANNELS_ONLY : EPG_NATIVE_FN_PARSE_FOR_CHANNELS;
        arguments.text(path);
        if (function == EPG_NATIVE_FN_PARSE_FOR_CHANNELS) {
            arguments.texts({"ch" + std::to_string(i)}).i32(7);
        }
        functions.push_back(function);
        // All calls are dispatched before any reply is awaited, so they can run at the same time.
        EPG_CHECK(dispatch(function, arguments, *pending.back()) == EPG_NATIVE_DISPATCH_ACCEPTED, "dispatch");
    }
    for (int i = 0; i < kCalls; ++i) {
        const Outcome outcome = decode(functions[i], replies[i].get());
        const std::string context = "call " + std::to_string(i);
        // PendingReply records the thread its callback ran on, and it must not be the test thread.
        EPG_CHECK(pending[i]->thread != std::this_thread::get_id(),
                  context + " answered on a library thread");
        if (i % 4 == 3) {
            EPG_CHECK(outcome.kind == EPG_NATIVE_REPLY_FAILED, context);
        } else if (functions[i] == EPG_NATIVE_FN_PARSE_CHANNELS_ONLY) {
            // Each guide has 30 channels and 200 programmes per channel.
            EPG_CHECK(outcome.channels.size() == 30, context);
        } else {
            EPG_CHECK(outcome.programmes.size() == 200 &&
                          outcome.programmes.front().channelId == "ch" + std::to_string(i),
                      context);
        }
    }
    // Once shutdown returns, no further replies can arrive, so each counter of exactly 1 proves no
    // call was answered twice.
    epg_native_shutdown();
    for (int i = 0; i < kCalls; ++i) {
        EPG_CHECK(pending[i]->replies == 1, "call " + std::to_string(i) + " answered exactly once");
    }
}

void testShutdownWaits() {
    TempDir dir;
    // 50 channels with 400 programmes each, gzipped, for six calls whose replies are not awaited
    // before shutdown.
    const auto path = dir.file("big.xml.gz", gzip(bigGuide(50, 400)));
    constexpr int kCalls = 6;
    std::vector<std::unique_ptr<PendingReply>> pending;
    for (int i = 0; i < kCalls; ++i) {
        pending.push_back(std::make_unique<PendingReply>());
        Arguments arguments;
        arguments.text(path).texts({"ch7"}).i32(7);
        EPG_CHECK(dispatch(EPG_NATIVE_FN_PARSE_FOR_CHANNELS, arguments, *pending.back()) ==
                      EPG_NATIVE_DISPATCH_ACCEPTED,
                  "dispatch");
    }
    // Shutdown must not return until every accepted call has delivered its reply.
    epg_native_shutdown();
    for (int i = 0; i < kCalls; ++i) {
        EPG_CHECK(pending[i]->replies == 1, "answered before shutdown returned");
    }
    // Calling shutdown again must also return, and afterwards dispatch must refuse new calls.
    epg_native_shutdown();
    PendingReply late;
    Arguments arguments;
    arguments.text(path);
    EPG_CHECK(dispatch(EPG_NATIVE_FN_PARSE_CHANNELS_ONLY, arguments, late) == EPG_NATIVE_DISPATCH_SHUT_DOWN,
              "refused after shutdown");
}

} // namespace

// The group to run is named by the first argument; a missing or unknown name prints usage and
// exits with 2.
int main(int argc, char** argv) {
    const std::vector<std::pair<std::string, std::vector<void (*)()>>> groups = {
        {"boundary", {testBuffersAndHash, testByteExactReplies, testMalformedArguments}},
        {"content",
         {testChannelsInEveryContainer, testProgrammeSelectionAndFields, testTimeStamps, testMissingStopTimes,
          testProgrammeSkipping}},
        {"bad_files", {testBadFiles}},
        {"concurrency", {testConcurrentCalls}},
        {"shutdown", {testShutdownWaits}},
    };
    // One group per process: shutting the library down is final.
    const std::string wanted = argc > 1 ? argv[1] : "";
    bool ran = false;
    for (const auto& [name, tests] : groups) {
        if (wanted == name) {
            ran = true;
            for (const auto test : tests) {
                // An exception escaping a test counts as one failure, and the rest of the group
                // still runs.
                try {
                    test();
                } catch (const std::exception& error) {
                    EPG_CHECK(false, std::string("exception: ") + error.what());
                }
            }
        }
    }
    if (!ran) {
        std::fprintf(stderr, "usage: %s boundary|content|bad_files|concurrency|shutdown\n", argv[0]);
        return 2;
    }
    // g_failures is counted up by the EPG_CHECK calls in every test that ran.
    std::fprintf(stderr, "%d failure(s)\n", g_failures);
    return g_failures == 0 ? 0 : 1;
}
