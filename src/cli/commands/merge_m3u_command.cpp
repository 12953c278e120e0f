// quorvel-cli merge-m3u FILE: the channels with routes of a playlist file.
#include "cli/cli_command.h"
#include "cli/json_stream_writer.h"
#include "cli/playlist_file_reader.h"
#include "playlist/m3u_channel_merger.h"

#include <optional>

namespace {

int mergeM3u(const QStringList& arguments) {
    // Entries go straight into the merge: no list of all entries is kept.
    std::unique_ptr<M3UChannelMerger> merger;
    std::optional<M3UPlaylistReader> reader;
    PlaylistFileReader::read(arguments.value(0), [&]() -> M3UPlaylistReader& {
        merger = std::make_unique<M3UChannelMerger>();
        reader.emplace([&merger](M3UChannel&& entry) { merger->add(std::move(entry)); });
        return *reader;
    });
    const auto& channels = keepUntilExit(
        std::make_unique<QList<ChannelWithRoutes>>(keepUntilExit(std::move(merger)).takeChannels()));

    JsonStreamWriter out(stdout);
    out.beginObject();
    out.key(QLatin1StringView("channels"));
    out.beginArray();
    for (const ChannelWithRoutes& channel : channels) {
        out.lineBreak();
        out.beginObject();
        out.key(QLatin1StringView("id"));
        out.value(QStringView(channel.id));
        out.key(QLatin1StringView("name"));
        out.value(QStringView(channel.name));
        out.key(QLatin1StringView("group"));
        out.value(QStringView(channel.group));
        out.key(QLatin1StringView("logo"));
        out.value(channel.logo);
        out.key(QLatin1StringView("routes"));
        out.beginArray();
        for (const ChannelRoute& route : channel.routes) {
            out.beginObject();
            out.key(QLatin1StringView("index"));
            out.value(qint64(route.index));
            out.key(QLatin1StringView("url"));
            out.value(QStringView(route.channel.url));
            out.endObject();
        }
        out.endArray();
        out.endObject();
    }
    out.lineBreak();
    out.endArray();
    out.endObject();
    out.lineBreak();
    return out.flush() ? 0 : 1;
}

} // namespace

QUORVEL_CLI_COMMAND(mergeM3u, QStringLiteral("merge-m3u"), QStringLiteral("FILE"),
                    QStringLiteral("the playlist's channels with numbered routes, as JSON"), mergeM3u);
