// quorvel-cli epg-channels FILE: a guide file's channels, read by the guide library.
#include "cli/cli_command.h"
#include "cli/json_stream_writer.h"
#include "command_session.h"
#include "guide/bridge/epg_bridge.h"
#include "guide/native_epg_service.h"
#include "playlist/blocking_wait.h"

namespace {

// Takes exactly one argument, the guide file path; the argument is checked before the session
// redirects standard output.
int epgChannels(const QStringList& arguments) {
    if (arguments.size() != 1)
        throw AppError(QStringLiteral("usage: quorvel-cli epg-channels FILE"));
    CommandSession session;
    // The guide library from beside the executable, as the player loads it.
    blockingWait(NativeEpgService::initialize());
    // Blocks until the guide library returns the file's channels, each with an id and a display
    // name.
    const QList<bridge::EpgChannel> channels =
        blockingWait(bridge::EpgBridge::parseEpgChannelsOnly(arguments.first()));

    JsonStreamWriter out(session.result());
    out.beginArray();
    for (const bridge::EpgChannel& channel : channels) {
        // Each channel object starts on its own line; with no channels, the output is an opening
        // bracket, a line break and a closing bracket.
        out.lineBreak();
        out.beginObject();
        out.key(QLatin1StringView("id"));
        out.value(QStringView(channel.id));
        out.key(QLatin1StringView("displayName"));
        out.value(QStringView(channel.displayName));
        out.endObject();
    }
    out.lineBreak();
    out.endArray();
    out.lineBreak();
    // The exit status is 1 when the JSON result cannot be fully written at the final flush.
    return out.flush() ? 0 : 1;
}

} // namespace

QUORVEL_CLI_COMMAND(epgChannels, QStringLiteral("epg-channels"), QStringLiteral("FILE"),
                    QStringLiteral("a guide file's channels (plain or gzip XMLTV), as JSON"), epgChannels);
