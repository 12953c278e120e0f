// quorvel-cli clearkey TEXT: the key pairs of a playlist's ClearKey text.
#include "cli/cli_command.h"
#include "cli/json_stream_writer.h"
#include "protection/clear_key_parser.h"
#include "shell/app_error.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define QUORVEL_DUP _dup
#define QUORVEL_DUP2 _dup2
#define QUORVEL_CLOSE _close
#else
#include <unistd.h>
#define QUORVEL_DUP dup
#define QUORVEL_DUP2 dup2
#define QUORVEL_CLOSE close
#endif

namespace {

// The parser's log lines go to the console's standard output; here they go
// to stderr so that stdout holds only the JSON.
std::optional<ClearKeyParser::KeyPairs> parseWithLogOnStderr(const QString& text) {
    std::fflush(stdout);
    const int saved = QUORVEL_DUP(fileno(stdout));
    QUORVEL_DUP2(fileno(stderr), fileno(stdout));
    auto pairs = ClearKeyParser::parseClearKey(text);
    std::fflush(stdout);
    QUORVEL_DUP2(saved, fileno(stdout));
    QUORVEL_CLOSE(saved);
    return pairs;
}

int clearKey(const QStringList& arguments) {
    if (arguments.size() != 1)
        throw AppError(QStringLiteral("clearkey takes one argument: the ClearKey text"));
    const std::optional<ClearKeyParser::KeyPairs> pairs = parseWithLogOnStderr(arguments[0]);

    JsonStreamWriter out(stdout);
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
