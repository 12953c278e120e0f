#pragma once

#include "m3u_source.h"

#include <QCoroTask>
#include <QList>
#include <QVariantMap>
#include <optional>

// The program's one SQLite database ("quorvel_player.db", schema version 3)
// with the playlist sources and the imported subtitle fonts.
//
// The connection lives on a thread of its own, so the user-interface thread
// never waits on the disk; calls run there one at a time, in the order they
// were made. Every operation opens the file first if needed (creating or
// upgrading it) and raises AppError with SQLite's message on failure.
class DatabaseService {
public:
    DatabaseService() = delete;

    static constexpr int kSchemaVersion = 3;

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
    static QCoro::Task<int> deleteSource(qint64 id);

    static QCoro::Task<qint64> insertCustomFont(QString fileName, QString filePath, QString fontFamily);
    // Rows with the columns id, font_family, file_name, file_path, created_at; newest first.
    static QCoro::Task<QList<QVariantMap>> getAllCustomFonts();
    static QCoro::Task<std::optional<QVariantMap>> getCustomFontById(qint64 id);
    static QCoro::Task<int> deleteCustomFont(qint64 id);

    // Closes the connection, so tests can open a fresh file.
    static void resetForTesting();
};
