// quorvel-cli epg-programmes FILE ID...: the programmes of the given guide
// channels, read by the guide library; times in seconds since the epoch (UTC).
#include "cli/cli_command.h"
#include "cli/json_stream_writer.h"
#include "command_session.h"
#include "guide/bridge/epg_bridge.h"
#include "guide/bridge/wire_reader.h"
#include "guide/native_epg_service.h"
#include "playlist/blocking_wait.h"

namespace {

int epgProgrammes(const QStringList& arguments) {
    if (arguments.isEmpty())
        throw AppError(QStringLiteral("usage: quorvel-cli epg-programmes FILE ID..."));
    CommandSession session;
    // The guide library from beside the executable, as the player loads it.
    blockingWait(NativeEpgService::initialize());
    const QByteArray reply =
        blockingWait(bridge::EpgBridge::parseEpgForChannelsReply(arguments.first(), arguments.mid(1), 7));

    // Written as decoded: the reply is the only copy of the programmes in memory.
    bridge::WireReader reader(QByteArrayView(reply).sliced(1));
    const int32_t count = reader.readCount(bridge::WireReader::kMinProgrammeBytes);
    JsonStreamWriter out(session.result());
    out.beginArray();
    for (int32_t i = 0; i < count; ++i) {
        const bridge::EpgProgramme p = reader.readProgramme();
        out.lineBreak();
        out.beginObject();
        out.key(QLatin1StringView("channelId"));
        out.value(QStringView(p.channelId));
        out.key(QLatin1StringView("title"));
        out.value(QStringView(p.title));
        out.key(QLatin1StringView("start"));
        out.value(qint64(p.startSeconds));
        out.key(QLatin1StringView("stop"));
        out.value(qint64(p.stopSeconds));
        out.key(QLatin1StringView("description"));
        out.value(p.description);
        out.endObject();
    }
    out.lineBreak();
    out.endArray();
    out.lineBreak();
    return out.flush() ? 0 : 1;
}

} // namespace

QUORVEL_CLI_COMMAND(
    epgProgrammes, QStringLiteral("epg-programmes"), QStringLiteral("FILE ID..."),
    QStringLiteral("the programmes of the given guide channels, as JSON (times in UTC seconds)"),
    epgProgrammes);
