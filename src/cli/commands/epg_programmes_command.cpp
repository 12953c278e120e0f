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

    // Written as read: the reply is the only copy of the programmes in memory,
    // and its UTF-8 texts go out without a trip through UTF-16.
    bridge::WireReader reader(QByteArrayView(reply).sliced(1));
    const int32_t count = reader.readCount(bridge::WireReader::kMinProgrammeBytes);
    JsonStreamWriter out(session.result());
    const auto text = [&](QByteArrayView bytes) {
        if (!out.utf8Value(bytes)) // raises the decoder's error
            out.value(QStringView(bridge::WireReader::decodeText(bytes)));
    };
    out.beginArray();
    for (int32_t i = 0; i < count; ++i) {
        out.lineBreak();
        out.beginObject();
        out.key(QLatin1StringView("channelId"));
        text(reader.readByteList());
        out.key(QLatin1StringView("title"));
        text(reader.readByteList());
        out.key(QLatin1StringView("start"));
        out.value(qint64(reader.readInt64()));
        out.key(QLatin1StringView("stop"));
        out.value(qint64(reader.readInt64()));
        out.key(QLatin1StringView("description"));
        if (reader.readBool())
            text(reader.readByteList());
        else
            out.null();
        // Two texts the application reads and drops; still checked.
        for (int extra = 0; extra < 2; ++extra)
            if (reader.readBool())
                bridge::WireReader::decodeText(reader.readByteList());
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
