// quorvel-cli parse-m3u FILE: the entries of a playlist file and its guide address.
#include "cli/cli_command.h"
#include "cli/json_stream_writer.h"
#include "cli/playlist_file_reader.h"

#include <optional>

namespace {

// Absent headers become JSON null and present ones an object of name to value in the map's
// iteration order, so an entry without headers stays distinct from one with an empty set.
void writeHeaders(JsonStreamWriter& out, const std::optional<HeaderMap>& headers) {
    if (!headers) {
        out.null();
        return;
    }
    out.beginObject();
    for (const auto& [name, value] : *headers) {
        out.key(QStringView(name));
        out.value(QStringView(value));
    }
    out.endObject();
}

int parseM3u(const QStringList& arguments) {
    // Handed to keepUntilExit, which main pairs with ending the process without destructors, so
    // the records are never freed one by one.
    auto& entries = keepUntilExit(std::make_unique<QList<M3UChannel>>());
    std::optional<M3UPlaylistReader> reader;
    // The reader may call this again to reread the file from its start; clearing the list and
    // emplacing a fresh reader drops what the first pass produced.
    PlaylistFileReader::read(arguments.value(0), [&]() -> M3UPlaylistReader& {
        entries.clear();
        reader.emplace([&](M3UChannel&& entry) { entries.append(std::move(entry)); });
        return *reader;
    });

    JsonStreamWriter out(stdout);
    out.beginObject();
    out.key(QLatin1StringView("epgUrl"));
    // read() has called start at least once before returning normally, so reader holds a value
    // here.
    out.value(reader->epgUrl());
    out.key(QLatin1StringView("entries"));
    out.beginArray();
    for (const M3UChannel& entry : entries) {
        // Each entry starts on its own line; the pending break goes out after the comma.
        out.lineBreak();
        out.beginObject();
        out.key(QLatin1StringView("id"));
        out.value(QStringView(entry.id));
        out.key(QLatin1StringView("name"));
        out.value(QStringView(entry.name));
        out.key(QLatin1StringView("url"));
        out.value(QStringView(entry.url));
        out.key(QLatin1StringView("logo"));
        out.value(entry.logo);
        out.key(QLatin1StringView("group"));
        out.value(QStringView(entry.group));
        out.key(QLatin1StringView("streamType"));
        out.value(QStringView(entry.streamType));
        out.key(QLatin1StringView("licenseType"));
        out.value(entry.licenseType);
        out.key(QLatin1StringView("licenseKey"));
        out.value(entry.licenseKey);
        out.key(QLatin1StringView("headers"));
        writeHeaders(out, entry.headers);
        out.endObject();
    }
    out.lineBreak();
    out.endArray();
    out.endObject();
    out.lineBreak();
    // Exit status 1 when writing to stdout failed at any point.
    return out.flush() ? 0 : 1;
}

} // namespace

QUORVEL_CLI_COMMAND(parseM3u, QStringLiteral("parse-m3u"), QStringLiteral("FILE"),
                    QStringLiteral("the playlist's entries and guide address, as JSON"), parseM3u);
