/*
 * Keeps the program's SQLite connection on one worker thread and reaches it only through
 * onDatabaseThread. That function queues a job there, opens or upgrades the file first through
 * ensureOpen, and hands the job's result or exception back as a future that the public coroutines
 * await. The helpers run, rows, firstRow, marks and inTransaction all use the one named connection
 * and assume they are already on that thread with it open. g_thread is the shared state:
 * threadContext creates it on first use, and stopThread closes the connection on its own thread
 * before ending that thread.
 */
#include "database_service.h"

#include "shell/app_error.h"
#include "shell/path_service.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDateTime>
#include <QPromise>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <memory>
#include <type_traits>

namespace {

// A named connection keeps these calls apart from any default connection; every helper looks it up
// with open set to false, relying on ensureOpen to have opened it.
const QString kConnection = QStringLiteral("quorvel_player");

// The full current layout of the sources table, used only when a file starts at version 0; older
// files reach the same columns through the ALTER statements in upgrade.
const QString kCreateSources =
    QStringLiteral("CREATE TABLE m3u_sources (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
                   "type INTEGER NOT NULL, content TEXT NOT NULL, cacheFilePath TEXT, cacheTime INTEGER, "
                   "userAgent TEXT, epgUrl TEXT, customHeaders TEXT, createdAt INTEGER NOT NULL, "
                   "updatedAt INTEGER NOT NULL)");

// Table name and columns without the verb, so upgrade can prefix CREATE TABLE for a new file or
// CREATE TABLE IF NOT EXISTS for an upgraded one.
const QString kFontsColumns =
    QStringLiteral(" custom_fonts (id INTEGER PRIMARY KEY AUTOINCREMENT, font_family TEXT NOT NULL, "
                   "file_name TEXT NOT NULL, file_path TEXT NOT NULL, created_at INTEGER NOT NULL)");

// Channels are named by name and group title, which survive a refresh of the
// playlist; the id orders them (starring order, playing order).
const QString kFavouritesColumns =
    QStringLiteral(" favourite_channels (id INTEGER PRIMARY KEY AUTOINCREMENT, source_id INTEGER NOT NULL, "
                   "channel_name TEXT NOT NULL, group_title TEXT NOT NULL, created_at INTEGER NOT NULL, "
                   "UNIQUE (source_id, channel_name, group_title))");
// The same UNIQUE key as favourites, so each channel holds at most one row per source.
const QString kRecentsColumns =
    QStringLiteral(" recent_channels (id INTEGER PRIMARY KEY AUTOINCREMENT, source_id INTEGER NOT NULL, "
                   "channel_name TEXT NOT NULL, group_title TEXT NOT NULL, played_at INTEGER NOT NULL, "
                   "UNIQUE (source_id, channel_name, group_title))");

// Column order of every statement that writes a whole source row.
const QStringList kSourceColumns = {
    QStringLiteral("id"),        QStringLiteral("name"),          QStringLiteral("type"),
    QStringLiteral("content"),   QStringLiteral("cacheFilePath"), QStringLiteral("cacheTime"),
    QStringLiteral("userAgent"), QStringLiteral("epgUrl"),        QStringLiteral("customHeaders"),
    QStringLiteral("createdAt"), QStringLiteral("updatedAt")};

// Everything below up to the operations runs on the database thread.

QSqlQuery run(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery query(QSqlDatabase::database(kConnection, false));
    // Forward-only: rows and marks read each result once from first row to last, so the driver
    // need not keep earlier rows.
    query.setForwardOnly(true);
    // Values bind positionally in list order, matching the ? placeholders; a failed prepare or
    // exec becomes AppError with the driver's message.
    if (!query.prepare(sql))
        throw AppError(query.lastError().text());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw AppError(query.lastError().text());
    return query;
}

// Keys are the result's column names, so a SELECT * row carries the table's own column names as
// M3USource::fromMap and the font callers read them; an empty result gives an empty list.
QList<QVariantMap> rows(QSqlQuery query) {
    QList<QVariantMap> out;
    while (query.next()) {
        const QSqlRecord record = query.record();
        QVariantMap row;
        for (int i = 0; i < record.count(); ++i)
            row.insert(record.fieldName(i), query.value(i));
        out.append(row);
    }
    return out;
}

// Reads every row and keeps the first; its callers select by id, which matches at most one row.
std::optional<QVariantMap> firstRow(QSqlQuery query) {
    const QList<QVariantMap> all = rows(std::move(query));
    return all.isEmpty() ? std::nullopt : std::optional(all.first());
}

// Brings a file from version `from` to the current layout. A new file (0) gets all four tables as
// defined above and returns, since they already have every later column. An older file runs each
// later step in turn, so a version 2 file skips the column additions and only has the font and
// channel tables created if absent.
void upgrade(int from) {
    if (from == 0) {
        run(kCreateSources);
        run(QStringLiteral("CREATE TABLE") + kFontsColumns);
        run(QStringLiteral("CREATE TABLE") + kFavouritesColumns);
        run(QStringLiteral("CREATE TABLE") + kRecentsColumns);
        return;
    }
    if (from < 2) {
        // Version 1 files lack these three source columns; SQLite's ALTER TABLE fails on a column
        // that already exists, so this step runs only below version 2.
        run(QStringLiteral("ALTER TABLE m3u_sources ADD COLUMN userAgent TEXT"));
        run(QStringLiteral("ALTER TABLE m3u_sources ADD COLUMN epgUrl TEXT"));
        run(QStringLiteral("ALTER TABLE m3u_sources ADD COLUMN customHeaders TEXT"));
    }
    if (from < 3)
        run(QStringLiteral("CREATE TABLE IF NOT EXISTS") + kFontsColumns);
    if (from < 4) {
        run(QStringLiteral("CREATE TABLE IF NOT EXISTS") + kFavouritesColumns);
        run(QStringLiteral("CREATE TABLE IF NOT EXISTS") + kRecentsColumns);
    }
}

void closeConnection() {
    if (!QSqlDatabase::contains(kConnection))
        return;
    QSqlDatabase::database(kConnection, false).close();
    QSqlDatabase::removeDatabase(kConnection);
}

// Called before every job, on the database thread; it returns at once while the connection is
// open, so the version check below runs once per opened connection.
void ensureOpen() {
    if (QSqlDatabase::contains(kConnection) && QSqlDatabase::database(kConnection, false).isOpen())
        return;
    // Removes any connection left unopened under the name, so addDatabase below does not meet the
    // name already in use.
    closeConnection();
    try {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
            db.setDatabaseName(PathService::getDatabasePath());
            if (!db.open())
                throw AppError(db.lastError().text());
        }
        // SQLite's user_version is 0 in a new file, which upgrade treats as empty; a file at
        // version 2 reads 2 and runs the steps from there up.
        QSqlQuery versionQuery = run(QStringLiteral("PRAGMA user_version"));
        const int version = versionQuery.next() ? versionQuery.value(0).toInt() : 0;
        // Releases the statement before the transaction starts, so it is not left active while the
        // schema changes.
        versionQuery.finish();
        // A file already at version 4, or a higher one, is used as it is.
        if (version >= DatabaseService::kSchemaVersion)
            return;
        // One transaction: a failed upgrade leaves the file at its old version.
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        if (!db.transaction())
            throw AppError(db.lastError().text());
        try {
            upgrade(version);
            // The version is written inside the same transaction, so it changes only together with
            // the tables.
            run(QStringLiteral("PRAGMA user_version = %1").arg(DatabaseService::kSchemaVersion));
            if (!db.commit())
                throw AppError(db.lastError().text());
        } catch (...) {
            db.rollback();
            throw;
        }
    } catch (...) {
        // Any failure, in the open or the upgrade, removes the connection, so the next job's
        // ensureOpen starts over with addDatabase.
        closeConnection();
        throw;
    }
}

// The one thread that owns the connection, started on first use.
struct DatabaseThread {
    QThread thread;
    // An object living on the database thread; calls posted to it run there in the order they were
    // posted.
    QObject context;
};
DatabaseThread* g_thread = nullptr; // created and destroyed on the user-interface thread

// Runs from the user-interface thread. The blocking call waits until the database thread has
// closed and removed its connection on the thread that created it, and only then is the thread
// stopped and freed.
void stopThread() {
    if (!g_thread)
        return;
    QMetaObject::invokeMethod(&g_thread->context, &closeConnection, Qt::BlockingQueuedConnection);
    g_thread->thread.quit();
    // wait returns once the thread's event loop has ended, so the delete below does not destroy a
    // running thread.
    g_thread->thread.wait();
    delete g_thread;
    g_thread = nullptr;
}

QObject& threadContext() {
    if (!g_thread) {
        // The post routine is registered once per process, though resetForTesting can stop the
        // thread and a later call recreate it; stopThread does nothing when no thread exists.
        static const bool cleanupRegistered = [] {
            qAddPostRoutine(stopThread);
            return true;
        }();
        Q_UNUSED(cleanupRegistered);
        g_thread = new DatabaseThread;
        g_thread->thread.setObjectName(QStringLiteral("database"));
        // The context moves to the thread before it starts, so every call posted to it runs there.
        g_thread->context.moveToThread(&g_thread->thread);
        g_thread->thread.start();
    }
    return g_thread->context;
}

// Runs job on the database thread after making sure the file is open; its
// result or exception comes back through the future.
template <typename Job, typename R = std::invoke_result_t<Job>>
QFuture<R> onDatabaseThread(Job job) {
    // Shared, because the promise must live on after this function returns, until the queued job
    // finishes it, while the caller keeps only the future.
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    // Started before the job is posted, so the returned future reports running rather than
    // finished until the job calls finish.
    promise->start();
    // The context lives on another thread, so this call is queued; jobs run one after another in
    // the order they were posted.
    QMetaObject::invokeMethod(&threadContext(), [promise, job = std::move(job)]() mutable {
        try {
            // A failed open is delivered like a failure of the job, and the job does not run.
            ensureOpen();
            if constexpr (std::is_void_v<R>)
                job();
            else
                promise->addResult(job());
        } catch (...) {
            // The stored exception is rethrown in the awaiting coroutine when it reads the future.
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

// Column 0 is the name and column 1 the group, as both channel queries select them.
QList<ChannelMark> marks(QSqlQuery query) {
    QList<ChannelMark> out;
    while (query.next())
        out.append({query.value(0).toString(), query.value(1).toString()});
    return out;
}

// Both statements or neither.
template <typename Job>
void inTransaction(Job job) {
    // Runs on the database thread. A throw from job or a failed commit rolls back and rethrows, so
    // deleteSource and addRecentChannel change all their rows or none.
    QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    if (!db.transaction())
        throw AppError(db.lastError().text());
    try {
        job();
        if (!db.commit())
            throw AppError(db.lastError().text());
    } catch (...) {
        db.rollback();
        throw;
    }
}

// Values come in kSourceColumns order, id first; a column missing from the map gives an invalid
// QVariant, which binds as NULL.
QVariantList sourceValues(const M3USource& source) {
    const QVariantMap map = source.toMap();
    QVariantList values;
    for (const QString& column : kSourceColumns)
        values.append(map.value(column));
    return values;
}

} // namespace

// The jobs are started into named futures: GCC 12 destroys lambda captures
// inside a co_await expression twice.

QCoro::Task<> DatabaseService::database() {
    // An empty job: awaiting it only runs ensureOpen.
    const QFuture<void> done = onDatabaseThread([] {});
    co_await done;
}

QCoro::Task<QList<M3USource>> DatabaseService::getAllSources() {
    const QFuture<QList<QVariantMap>> pending = onDatabaseThread([] {
        // The id breaks ties between sources created within one millisecond.
        return rows(run(QStringLiteral("SELECT * FROM m3u_sources ORDER BY createdAt DESC, id DESC")));
    });
    const QList<QVariantMap> found = co_await pending;
    // Rows are turned into sources after the await, on the awaiting side rather than the database
    // thread.
    QList<M3USource> out;
    out.reserve(found.size());
    for (const QVariantMap& row : found)
        out.append(M3USource::fromMap(row));
    co_return out;
}

QCoro::Task<std::optional<M3USource>> DatabaseService::getSourceById(qint64 id) {
    const QFuture<std::optional<QVariantMap>> pending = onDatabaseThread(
        [id] { return firstRow(run(QStringLiteral("SELECT * FROM m3u_sources WHERE id = ?"), {id})); });
    const std::optional<QVariantMap> row = co_await pending;
    co_return row ? std::optional(M3USource::fromMap(*row)) : std::nullopt;
}

QCoro::Task<qint64> DatabaseService::insertSource(M3USource source) {
    QVariantList values = sourceValues(source);
    values[0] = QVariant(); // SQLite assigns the id
    const auto pending = onDatabaseThread([values] {
        // With the eleven columns this builds INSERT OR REPLACE INTO m3u_sources (id, name, …,
        // updatedAt) VALUES (?, ?, …, ?) from one ? plus ten ", ?". A NULL id meets no existing
        // key, and the table has no other unique key, so the row is added rather than replacing
        // one.
        const QString sql = QStringLiteral("INSERT OR REPLACE INTO m3u_sources (%1) VALUES (?%2)")
                                .arg(kSourceColumns.join(QStringLiteral(", ")),
                                     QStringLiteral(", ?").repeated(kSourceColumns.size() - 1));
        return run(sql, values).lastInsertId().toLongLong();
    });
    co_return co_await pending;
}

QCoro::Task<int> DatabaseService::updateSource(M3USource source) {
    // The copy gets the current time as updatedAt before the values are taken from it.
    const M3USource updated = source.copyWith({.updatedAt = QDateTime::currentDateTime()});
    QVariantList values = sourceValues(updated);
    // The id is bound a second time, for the WHERE clause.
    values.append(values.first());
    const auto pending = onDatabaseThread([values] {
        // join gives "id = ?, name = ?, …, updatedAt" and the template adds the last " = ?", so
        // all eleven columns are set, the id to itself, in the order of the values.
        const QString sql = QStringLiteral("UPDATE m3u_sources SET %1 = ? WHERE id = ?")
                                .arg(kSourceColumns.join(QStringLiteral(" = ?, ")));
        return run(sql, values).numRowsAffected();
    });
    co_return co_await pending;
}

QCoro::Task<int> DatabaseService::deleteSource(qint64 id) {
    const auto pending = onDatabaseThread([id] {
        int deleted = 0;
        // Marks and source row share one transaction, so a failure leaves all three tables as they
        // were; deleted counts only the m3u_sources row, so an unknown id gives 0.
        inTransaction([&] {
            run(QStringLiteral("DELETE FROM favourite_channels WHERE source_id = ?"), {id});
            run(QStringLiteral("DELETE FROM recent_channels WHERE source_id = ?"), {id});
            deleted = run(QStringLiteral("DELETE FROM m3u_sources WHERE id = ?"), {id}).numRowsAffected();
        });
        return deleted;
    });
    co_return co_await pending;
}

QCoro::Task<QList<ChannelMark>> DatabaseService::getFavouriteChannels(qint64 sourceId) {
    const auto pending = onDatabaseThread([sourceId] {
        return marks(run(QStringLiteral("SELECT channel_name, group_title FROM favourite_channels "
                                        "WHERE source_id = ? ORDER BY id"),
                         {sourceId}));
    });
    co_return co_await pending;
}

QCoro::Task<> DatabaseService::setFavouriteChannel(qint64 sourceId, ChannelMark channel, bool favourite) {
    const QVariantList key = {sourceId, channel.name, channel.group};
    const auto pending = onDatabaseThread([key, favourite] {
        // On a channel already starred, INSERT OR IGNORE meets the UNIQUE key and leaves that row
        // with its id and created_at, so its place in id order stays.
        if (favourite)
            run(QStringLiteral("INSERT OR IGNORE INTO favourite_channels "
                               "(source_id, channel_name, group_title, created_at) VALUES (?, ?, ?, ?)"),
                key + QVariantList{QDateTime::currentMSecsSinceEpoch()});
        else
            run(QStringLiteral("DELETE FROM favourite_channels "
                               "WHERE source_id = ? AND channel_name = ? AND group_title = ?"),
                key);
    });
    co_await pending;
}

QCoro::Task<QList<ChannelMark>> DatabaseService::getRecentChannels(qint64 sourceId) {
    const auto pending = onDatabaseThread([sourceId] {
        return marks(run(QStringLiteral("SELECT channel_name, group_title FROM recent_channels "
                                        "WHERE source_id = ? ORDER BY id DESC LIMIT ?"),
                         {sourceId, kRecentChannelLimit}));
    });
    co_return co_await pending;
}

QCoro::Task<> DatabaseService::addRecentChannel(qint64 sourceId, ChannelMark channel) {
    const QVariantList key = {sourceId, channel.name, channel.group};
    const auto pending = onDatabaseThread([key, sourceId] {
        inTransaction([&] {
            // A new row, so the id puts it in front.
            run(QStringLiteral("DELETE FROM recent_channels "
                               "WHERE source_id = ? AND channel_name = ? AND group_title = ?"),
                key);
            run(QStringLiteral(
                    "INSERT INTO recent_channels (source_id, channel_name, group_title, played_at) "
                    "VALUES (?, ?, ?, ?)"),
                key + QVariantList{QDateTime::currentMSecsSinceEpoch()});
            // Keeps only this source's newest kRecentChannelLimit rows by id: when a 21st distinct
            // channel is played, the row with the smallest id is deleted; other sources' rows are
            // untouched.
            run(QStringLiteral(
                    "DELETE FROM recent_channels WHERE source_id = ? AND id NOT IN "
                    "(SELECT id FROM recent_channels WHERE source_id = ? ORDER BY id DESC LIMIT ?)"),
                {sourceId, sourceId, kRecentChannelLimit});
        });
    });
    co_await pending;
}

QCoro::Task<qint64> DatabaseService::insertCustomFont(QString fileName, QString filePath,
                                                      QString fontFamily) {
    // Values follow the column list of the insert below; the creation time is taken on the calling
    // thread.
    const QVariantList values = {fontFamily, fileName, filePath, QDateTime::currentMSecsSinceEpoch()};
    const auto pending = onDatabaseThread([values] {
        // custom_fonts has no unique key besides its id, which is left to SQLite, so OR REPLACE
        // never replaces and each call adds a row with a new id.
        return run(QStringLiteral("INSERT OR REPLACE INTO custom_fonts "
                                  "(font_family, file_name, file_path, created_at) VALUES (?, ?, ?, ?)"),
                   values)
            .lastInsertId()
            .toLongLong();
    });
    co_return co_await pending;
}

QCoro::Task<QList<QVariantMap>> DatabaseService::getAllCustomFonts() {
    const auto pending = onDatabaseThread([] {
        // The id breaks ties between fonts added within one millisecond.
        return rows(run(QStringLiteral("SELECT * FROM custom_fonts ORDER BY created_at DESC, id DESC")));
    });
    co_return co_await pending;
}

QCoro::Task<std::optional<QVariantMap>> DatabaseService::getCustomFontById(qint64 id) {
    const auto pending = onDatabaseThread(
        [id] { return firstRow(run(QStringLiteral("SELECT * FROM custom_fonts WHERE id = ?"), {id})); });
    co_return co_await pending;
}

QCoro::Task<int> DatabaseService::deleteCustomFont(qint64 id) {
    // Only the row is removed; nothing here touches the file at file_path.
    const auto pending = onDatabaseThread([id] {
        return run(QStringLiteral("DELETE FROM custom_fonts WHERE id = ?"), {id}).numRowsAffected();
    });
    co_return co_await pending;
}

void DatabaseService::resetForTesting() {
    // The next call starts a new thread, whose first job opens the file again through ensureOpen.
    stopThread();
}
