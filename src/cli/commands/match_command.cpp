// quorvel-cli match PLAYLIST_JSON GUIDE_JSON [--custom-mapping FILE]: which
// guide channel each playlist channel gets, as the player matches them.
#include "cli/cli_command.h"
#include "cli/json_stream_writer.h"
#include "command_session.h"
#include "guide/epg_channel_matcher.h"
#include "playlist/blocking_wait.h"
#include "shell/json_maps.h"

#include <QCoroFuture>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Throws an AppError that names the path and the system's reason when the file cannot be opened.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString());
    return file.readAll();
}

// A JSON array of objects; `fields` of each are read as text ("" when missing).
QList<QStringList> readRecords(const QString& path, const QStringList& fields) {
    // A syntax error, a document that is not an array, or any item that is not an object rejects
    // the whole file with an AppError prefixed by the path.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(readFile(path), &error);
    if (error.error != QJsonParseError::NoError)
        throw AppError(path + QStringLiteral(": ") + error.errorString());
    if (!doc.isArray())
        throw AppError(path + QStringLiteral(": expected a JSON array of objects"));
    QList<QStringList> out;
    const QJsonArray array = doc.array();
    out.reserve(array.size());
    for (const QJsonValue& item : array) {
        if (!item.isObject())
            throw AppError(path + QStringLiteral(": expected a JSON array of objects"));
        QStringList values;
        for (const QString& field : fields)
            values.append(item.toObject().value(field).toString());
        out.append(values);
    }
    return out;
}

int match(const QStringList& arguments) {
    // Accepts two paths, or two paths followed by the flag and its file as the third and fourth
    // arguments; the flag in any other position is a usage error.
    const bool custom = arguments.size() == 4 && arguments[2] == u"--custom-mapping";
    if (arguments.size() != 2 && !custom)
        throw AppError(
            QStringLiteral("usage: quorvel-cli match PLAYLIST_JSON GUIDE_JSON [--custom-mapping FILE]"));

    EPGMatchRequest request;
    for (const QStringList& record :
         readRecords(arguments[0], {QStringLiteral("id"), QStringLiteral("name")})) {
        M3UChannel channel;
        channel.id = record[0];
        channel.name = record[1];
        request.m3uChannels.append(channel);
    }
    for (const QStringList& record :
         readRecords(arguments[1], {QStringLiteral("id"), QStringLiteral("displayName")}))
        request.epgChannels.append({record[0], record[1]});
    // The mapping file is read as UTF-8 text and turned into a map of string lists.
    if (custom)
        request.customMapping = JsonMaps::readStringListMap(QString::fromUtf8(readFile(arguments[3])));

    // Opened only after all the input has been read and parsed, so any input error is thrown
    // before standard output is redirected.
    CommandSession session;
    // On a worker thread, as in the player.
    const EPGMatchResult result =
        blockingWait([](QFuture<EPGMatchResult> matching) -> QCoro::Task<EPGMatchResult> {
            co_return co_await matching;
        }(EPGChannelMatcher::matchChannelsInBackground(std::move(request))));

    JsonStreamWriter out(session.result());
    out.beginObject();
    out.key(QLatin1StringView("mapping"));
    out.beginObject();
    // Each playlist channel key that got a guide channel goes on its own line, with the guide
    // channel id as its value.
    for (const auto& [key, guideId] : result.mapping) {
        out.lineBreak();
        out.key(QStringView(key));
        out.value(QStringView(guideId));
    }
    out.lineBreak();
    out.endObject();
    out.key(QLatin1StringView("stats"));
    out.beginObject();
    // The statistics give the totals as whole numbers, alongside the mapping object.
    out.key(QLatin1StringView("totalChannels"));
    out.value(qint64(result.stats.totalChannels));
    out.key(QLatin1StringView("matchedChannels"));
    out.value(qint64(result.stats.matchedChannels));
    out.endObject();
    out.endObject();
    out.lineBreak();
    return out.flush() ? 0 : 1;
}

} // namespace

QUORVEL_CLI_COMMAND(
    match, QStringLiteral("match"), QStringLiteral("PLAYLIST_JSON GUIDE_JSON [--custom-mapping FILE]"),
    QStringLiteral("guide channel per playlist channel key, with matching statistics, as JSON"), match);
