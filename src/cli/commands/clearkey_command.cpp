// quorvel-cli clearkey TEXT: the key pairs of a playlist's ClearKey text.
#include "cli/cli_command.h"
#include "cli/json_stream_writer.h"
#include "command_session.h"
#include "protection/clear_key_parser.h"
#include "shell/app_error.h"

namespace {

int clearKey(const QStringList& arguments) {
    if (arguments.size() != 1)
        throw AppError(QStringLiteral("clearkey takes one argument: the ClearKey text"));
    // The parser's log lines go to stderr so that stdout holds only the JSON.
    CommandSession session;
    const std::optional<ClearKeyParser::KeyPairs> pairs = ClearKeyParser::parseClearKey(arguments[0]);

    JsonStreamWriter out(session.result());
    if (!pairs) {
        out.null();
    } else {
        out.beginArray();
        for (const auto& pair : *pairs) {
            out.beginObject();
            out.key(QLatin1StringView("kid"));
            out.value(QStringView(pair.value(QStringLiteral("kid"))));
            out.key(QLatin1StringView("key"));
            out.value(QStringView(pair.value(QStringLiteral("key"))));
            out.endObject();
        }
        out.endArray();
    }
    out.lineBreak();
    return out.flush() ? 0 : 1;
}

} // namespace

QUORVEL_CLI_COMMAND(clearKey, QStringLiteral("clearkey"), QStringLiteral("TEXT"),
                    QStringLiteral("the key pairs of a ClearKey text (JSON key set or KID:KEY), as JSON"),
                    clearKey);
