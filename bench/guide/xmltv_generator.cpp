// Writes a seeded XMLTV guide for whole-file timings:
//   quorvel-xmltv-gen CHANNELS DAYS SEED OUTPUT [--gzip]
// Channels carry one to three display-name variants; programmes fill DAYS
// days back to back per channel in the channel's own zone offset, with
// entities, CDATA sections, multi-line descriptions and the usual elements the
// guide reader skips (credits, categories, ratings, icons).
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <zlib.h>

namespace {

// There are twenty entries, matching the pick(20) bound that main uses for them.
const char* const kWords[] = {"news",    "world",  "sport",   "live",   "evening", "morning", "report",
                              "cinema",  "drama",  "kids",    "music",  "travel",  "science", "history",
                              "weather", "market", "kitchen", "garden", "racing",  "talk"};
// There are ten entries, indexed in main by c % 10 and by pick(10).
const char* const kChinese[] = {"新闻", "体育", "电影", "综艺", "少儿",
                                "纪实", "财经", "音乐", "戏曲", "旅游"};
// Offsets are in ±HHMM form and are read by zoneMinutes; channel c takes entry c % 8.
const char* const kZones[] = {"+0000", "+0100", "+0200", "+0800", "-0500", "+0530", "+0930", "-0330"};

// Collects text in a buffer and writes it to whichever output the constructor opened, a gzip
// stream or a plain file; if neither opens, it reports the path and exits with status 1.
class Writer {
public:
    Writer(const char* path, bool gzip) {
        // The zlib mode "wb6" opens for binary writing at compression level 6.
        if (gzip)
            m_gz = gzopen(path, "wb6");
        else
            m_file = std::fopen(path, "wb");
        if (!m_gz && !m_file) {
            std::perror(path);
            std::exit(1);
        }
    }
    ~Writer() {
        // Whatever is still buffered is written before closing, so the final </tv> reaches the
        // file when out is destroyed as main returns.
        flush();
        if (m_gz)
            gzclose(m_gz);
        if (m_file)
            std::fclose(m_file);
    }
    void operator<<(const std::string& text) {
        m_buffer += text;
        // The buffer is written out once it passes 1 << 20 = 1048576 bytes, which keeps memory
        // bounded while writing in large pieces.
        if (m_buffer.size() > (1 << 20))
            flush();
    }

private:
    void flush() {
        // gzwrite takes an unsigned length; the buffer exceeds 1 MiB by at most one appended
        // piece.
        if (m_gz)
            gzwrite(m_gz, m_buffer.data(), unsigned(m_buffer.size()));
        else
            std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file);
        m_buffer.clear();
    }
    gzFile m_gz = nullptr;
    FILE* m_file = nullptr;
    std::string m_buffer;
};

// Produces XMLTV local time by adding the zone offset to the UTC instant and splitting the shifted
// value with gmtime_r; for example, a UTC midnight with +0530 (330 minutes) prints hour 05, minute
// 30 and the text +0530.
std::string stamp(std::time_t utc, int offsetMinutes, const char* zone) {
    const std::time_t local = utc + offsetMinutes * 60;
    std::tm tm{};
    gmtime_r(&local, &tm);
    char out[40];
    std::snprintf(out, sizeof out, "%04d%02d%02d%02d%02d%02d %s", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, zone);
    return out;
}

int zoneMinutes(const char* zone) {
    const int sign = zone[0] == '-' ? -1 : 1;
    // Reads the four digits as HHMM, so "-0330" gives -(0*600 + 3*60 + 3*10 + 0) = -210 minutes;
    // the zone must have five characters.
    return sign * ((zone[1] - '0') * 600 + (zone[2] - '0') * 60 + (zone[3] - '0') * 10 + (zone[4] - '0'));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s CHANNELS DAYS SEED OUTPUT [--gzip]\n", argv[0]);
        return 2;
    }
    const int channels = std::atoi(argv[1]);
    const int days = std::atoi(argv[2]);
    std::mt19937 rng(unsigned(std::strtoul(argv[3], nullptr, 10)));
    // Compression is on only when a sixth argument equals "--gzip" exactly; any other value writes
    // plain XML.
    const bool gzip = argc > 5 && std::string(argv[5]) == "--gzip";
    const auto pick = [&](int n) {
        // Draws 0 to n-1 from the one seeded generator, so the output depends on both the seed and
        // the exact order of draws.
        return int(std::uniform_int_distribution<int>(0, n - 1)(rng));
    };
    const auto word = [&] {
        return std::string(kWords[pick(20)]);
    };

    Writer out(argv[4], gzip);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
           "<tv generator-info-name=\"quorvel-xmltv-gen\" source-info-name=\"bench\">\n";

    for (int c = 0; c < channels; ++c) {
        const std::string id = "ch" + std::to_string(c) + ".bench.tv";
        // Channel c gets the id ch<c>.bench.tv and a name ending in c % 100 and a Chinese word; c
        // = 123 gives "<word> 23 综艺".
        const std::string name = word() + " " + std::to_string(c % 100) + " " + kChinese[c % 10];
        out << "  <channel id=\"" + id + "\">\n";
        // c % 3 chooses the first display-name form: an escaped ampersand, a CDATA section with
        // raw angle brackets, or a plain zh-tagged name.
        switch (c % 3) {
        case 0:
            out << "    <display-name lang=\"en\">" + name + " &amp; Friends</display-name>\n";
            break;
        case 1:
            out << "    <display-name><![CDATA[" + name + " <HD>]]></display-name>\n";
            break;
        default:
            out << "    <display-name lang=\"zh\">" + name + "</display-name>\n";
        }
        // The same c % 3 adds zero to two extra names: the first ends in " HD" and the second in
        // 高清, so c % 3 == 2 yields three display names.
        for (int v = 0; v < c % 3; ++v)
            out << "    <display-name>" + name + (v ? " 高清" : " HD") + "</display-name>\n";
        out << "    <icon src=\"http://logo.example/" + id + ".png\" />\n    <url>http://example.tv/" + id +
                   "</url>\n  </channel>\n";
    }

    const std::time_t start = 1714521600; // 2024-05-01T00:00:00Z
    // Programmes are written channel by channel after all the channel elements, and each schedule
    // runs from the fixed start for days * 86400 seconds.
    for (int c = 0; c < channels; ++c) {
        const std::string id = "ch" + std::to_string(c) + ".bench.tv";
        const char* zone = kZones[c % 8];
        const int offset = zoneMinutes(zone);
        // Programmes run back to back because each stop becomes the next start, so the last one
        // can run past the end of the span.
        for (std::time_t t = start; t < start + days * 86400;) {
            // Lengths run from 30 to 90 minutes in 10-minute steps, since pick(7) gives 0 to 6.
            const std::time_t stop = t + 60 * (30 + 10 * pick(7));
            std::string title = word() + " " + word();
            // A quarter of the titles become CDATA holding raw & and <; a third of the rest gain
            // an escaped ampersand and a numeric character reference.
            if (pick(4) == 0)
                title = "<![CDATA[" + title + " & more <live>]]>";
            else if (pick(3) == 0)
                title += " &amp; " + std::string(kChinese[pick(10)]) + " &#x263A;";
            std::string desc;
            // Even-numbered sentences end in escaped quotes and markup, and odd ones end in a
            // period and a line break, so longer descriptions span lines.
            for (int s = 0; s < 1 + pick(4); ++s)
                desc += word() + " " + word() + " " + word() + " " + word() + ", " + kChinese[pick(10)] +
                        (s % 2 ? ".\n      " : " &quot;quoted&quot; &lt;b&gt; ");
            // Start and stop use the channel's zone, so both stamps carry the same offset text.
            out << "  <programme start=\"" + stamp(t, offset, zone) + "\" stop=\"" +
                       stamp(stop, offset, zone) + "\" channel=\"" + id + "\">\n    <title lang=\"en\">" +
                       title + "</title>\n    <sub-title>" + word() + "</sub-title>\n    <desc lang=\"en\">" +
                       desc + "</desc>\n    <credits><director>" + word() + "</director><actor>" + word() +
                       "</actor></credits>\n    <category lang=\"en\">" + word() +
                       "</category>\n    <episode-num system=\"xmltv_ns\">" + std::to_string(pick(9)) + "." +
                       std::to_string(pick(30)) +
                       ".</episode-num>\n    <rating system=\"MPAA\"><value>PG</value>"
                       "</rating>\n  </programme>\n";
            t = stop;
        }
    }
    out << "</tv>\n";
    return 0;
}
