// quorvel-cli merge-m3u FILE: the channels with routes of a playlist file.
#include "cli/cli_command.h"
#include "cli/json_stream_writer.h"
#include "cli/playlist_file_reader.h"
#include "cli/utf8_channel_merger.h"

#include <optional>

namespace {

// The merger holds only text that was checked as UTF-8 or encoded from UTF-16.
void writeText(JsonStreamWriter& out, Utf8ChannelMerger::Text text) {
    // The merger keeps at least kReadAhead bytes of padding after each stored text, so the writer
    // can read ahead past a text's end and still stay inside the buffer.
    static_assert(Utf8ChannelMerger::kPadding >= size_t(JsonStreamWriter::kReadAhead));
    out.paddedUtf8Value(text.view());
}

// Takes the playlist path from the first argument; when none is given, an empty path is passed to
// the file reader.
int mergeM3u(const QStringList& arguments) {
    // Entries go straight into the merge, as UTF-8 where the file is in it:
    // no list of all entries is kept.
    std::unique_ptr<Utf8ChannelMerger> merger;
    std::optional<M3UPlaylistReader> reader;
    // The merger and the entry reader are made only when the file reader asks for a reader, and
    // each entry then goes to one of the two sinks below.
    PlaylistFileReader::read(arguments.value(0), [&]() -> M3UPlaylistReader& {
        merger = std::make_unique<Utf8ChannelMerger>();
        reader.emplace(
            [&merger](M3UChannel&& entry) {
                // A file in another encoding, decoded.
                const QByteArray id = entry.id.toUtf8();
                const QByteArray name = entry.name.toUtf8();
                const QByteArray url = entry.url.toUtf8();
                const QByteArray group = entry.group.toUtf8();
                // A missing logo stays unset rather than becoming an empty view, so the output can
                // write null for it.
                const QByteArray logo = entry.logo ? entry.logo->toUtf8() : QByteArray();
                M3UEntryBytes bytes{id, name, url, std::nullopt, group};
                if (entry.logo)
                    bytes.logo = QByteArrayView(logo);
                merger->add(bytes);
            },
            [&merger](const M3UEntryBytes& entry) { merger->add(entry); });
        return *reader;
    });
    // Called once, after the whole file has been read and before any channel is read back.
    merger->finish();
    // The merger moves into the kept objects and is never freed, so this reference stays valid
    // until the process exits.
    const Utf8ChannelMerger& channels = keepUntilExit(std::move(merger));

    // Writes straight to stdout, because this command opens no CommandSession.
    JsonStreamWriter out(stdout);
    out.beginObject();
    out.key(QLatin1StringView("channels"));
    out.beginArray();
    for (const qint32 i : channels.order()) {
        const Utf8ChannelMerger::Channel& channel = channels.channel(i);
        out.lineBreak();
        out.beginObject();
        out.key(QLatin1StringView("id"));
        writeText(out, channel.id);
        out.key(QLatin1StringView("name"));
        writeText(out, channel.name);
        out.key(QLatin1StringView("group"));
        writeText(out, channels.groupTitle(channel.group));
        out.key(QLatin1StringView("logo"));
        if (channel.logo.data)
            writeText(out, channel.logo);
        else
            out.null();
        out.key(QLatin1StringView("routes"));
        out.beginArray();
        qint64 index = 1;
        // Routes form a chain through next that ends at a negative index; a channel with two
        // routes gets the index values 1 and 2 in chain order.
        for (qint32 r = channel.firstRoute; r >= 0; r = channels.route(r).next) {
            out.beginObject();
            out.key(QLatin1StringView("index"));
            out.value(index++);
            out.key(QLatin1StringView("url"));
            writeText(out, channels.route(r).url);
            out.endObject();
        }
        out.endArray();
        out.endObject();
    }
    out.lineBreak();
    out.endArray();
    out.endObject();
    out.lineBreak();
    // The exit status is 1 when the JSON cannot be fully written.
    return out.flush() ? 0 : 1;
}

} // namespace

QUORVEL_CLI_COMMAND(mergeM3u, QStringLiteral("merge-m3u"), QStringLiteral("FILE"),
                    QStringLiteral("the playlist's channels with numbered routes, as JSON"), mergeM3u);
