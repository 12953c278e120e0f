#pragma once

#include "channel_mark.h"
#include "m3u_source.h"

#include <QCoroTask>
#include <QList>
#include <QVariantMap>
#include <optional>

// The program's one SQLite database ("quorvel_player.db", schema version 4)
// with the playlist sources, each source's favourite and recently played
// channels, and the imported subtitle fonts.
//
// The connection lives on a thread of its own, so the user-interface thread
// never waits on the disk; calls run there one at a time, in the order they
// were made. Every operation opens the file first if needed (creating or
// upgrading it) and raises AppError with SQLite's message on failure.
class DatabaseService {
public:
    DatabaseService() = delete;

    static constexpr int kSchemaVersion = 4;
    static constexpr int kRecentChannelLimit = 20;

    // Opens the file once; later calls find it open. A failed open is tried
    // again by the next call.
    static QCoro::Task<> database();

    // Newest first.
    static QCoro::Task<QList<M3USource>> getAllSources();
    static QCoro::Task<std::optional<M3USource>> getSourceById(qint64 id);
    // Stored with a new id, whatever the source's own id is.
    static QCoro::Task<qint64> insertSource(M3USource source);
    // Refreshes updatedAt; the number of changed rows (0 for an unknown id).
    static QCoro::Task<int> updateSource(M3USource source);
    // Its favourite and recent channels go with it.
    static QCoro::Task<int> deleteSource(qint64 id);

    // In the order they were starred.
    static QCoro::Task<QList<ChannelMark>> getFavouriteChannels(qint64 sourceId);
    // Starring a favourite again keeps its place; unstarring an unknown one does nothing.
    static QCoro::Task<> setFavouriteChannel(qint64 sourceId, ChannelMark channel, bool favourite);
    // Newest first, at most kRecentChannelLimit.
    static QCoro::Task<QList<ChannelMark>> getRecentChannels(qint64 sourceId);
    // Moves the channel to the front, dropping the oldest beyond the limit.
    static QCoro::Task<> addRecentChannel(qint64 sourceId, ChannelMark channel);

    static QCoro::Task<qint64> insertCustomFont(QString fileName, QString filePath, QString fontFamily);
    // Rows with the columns id, font_family, file_name, file_path, created_at; newest first.
    static QCoro::Task<QList<QVariantMap>> getAllCustomFonts();
    static QCoro::Task<std::optional<QVariantMap>> getCustomFontById(qint64 id);
    static QCoro::Task<int> deleteCustomFont(qint64 id);

    // Closes the connection, so tests can open a fresh file.
    static void resetForTesting();
};
