/*
 * Downloads a playlist into a cache file stored as UTF-8, and reads, checks and deletes cache
 * files, with the file work kept off the interface thread. downloadAndCache streams the body into
 * "<path>.part" through receiveInto, reporting progress to a LoadControl and telling a
 * DownloadFeed as data lands. A background task then renames or transcodes the part file into the
 * final path. Every failure ends the feed, waits for its reader, removes the part file and
 * rethrows; a cancellation is rethrown without being logged. The read, exists and delete helpers
 * each run their file call through runInBackground and await it.
 */
#include "cache_service.h"

#include "background_task.h"
#include "download_feed.h"
#include "http_client_service.h"
#include "http_stream_response.h"
#include "load_control.h"
#include "playlist_text_decoder.h"
#include "shell/app_error.h"
#include "shell/logger_service.h"
#include "shell/path_service.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>

namespace {

// Each read from the reply takes at most 1 MiB.
constexpr qint64 kPieceBytes = 1024 * 1024;

QString errorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

// FNV-1a over the UTF-8 address: the same name part in every run and build.
quint32 stableHash(const QString& text) {
    quint32 hash = 2166136261u;
    for (const char c : text.toUtf8()) {
        // Unsigned multiplication wraps modulo 2^32, which the hash depends on.
        hash ^= quint8(c);
        hash *= 16777619u;
    }
    return hash;
}

// Appends the body to `partPath` as it arrives. Each piece is a small write
// into the page cache, so the interface thread only ever waits microseconds.
// With a feed, each drained run is flushed and told, for its reader.
QCoro::Task<> receiveInto(HttpStreamResponse& response, QString partPath, LoadControl* control,
                          DownloadFeed* feed) {
    QNetworkReply* reply = response.reply.get();
    QFile part(partPath);
    // Truncate makes a leftover part file with the same name start over.
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(QStringLiteral("Cannot write ") + partPath + QStringLiteral(": ") +
                       part.errorString());
    if (feed)
        feed->opened(partPath);
    qint64 received = 0;
    bool writeFailed = false;
    const auto drain = [&] {
        const qint64 before = received;
        // A short write stops the loop; the reply is then aborted below, which ends the await.
        while (reply->bytesAvailable() > 0 && !writeFailed) {
            const QByteArray piece = reply->read(kPieceBytes);
            writeFailed = part.write(piece) != piece.size();
            received += piece.size();
        }
        // Flushing before telling the feed means every byte the reader is told of is on disk; a
        // failed flush also counts as a write failure.
        if (feed && received > before && !writeFailed) {
            writeFailed = !part.flush();
            feed->written(received);
        }
        if (control) {
            // With Content-Encoding the length counts encoded bytes, so the total is reported as
            // unknown (-1), as it is for a missing or zero Content-Length.
            const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            control->setBytes(received,
                              announced > 0 && !reply->hasRawHeader("Content-Encoding") ? announced : -1);
        }
        if (writeFailed)
            reply->abort();
    };
    // The drain runs in the reply's context, so the connection goes with the reply.
    const QMetaObject::Connection reading = QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
    QMetaObject::Connection cancelling;
    // Cancelling aborts the reply, which finishes it and ends the await.
    if (control)
        cancelling = QObject::connect(control, &LoadControl::cancelled, reply, &QNetworkReply::abort);
    // Drains what arrived before the connection existed; a reply that already finished would emit
    // no further readyRead.
    drain();
    if (!reply->isFinished())
        co_await reply;
    QObject::disconnect(reading);
    QObject::disconnect(cancelling);
    // A last drain after disconnecting takes any bytes that came in with the finish.
    drain();
    // Checked before the write and network errors, so an aborted download surfaces as a
    // cancellation.
    throwIfCancelled(control);
    if (writeFailed || !part.flush())
        throw AppError(QStringLiteral("Cannot write ") + partPath + QStringLiteral(": ") +
                       part.errorString());
    if (reply->error() != QNetworkReply::NoError)
        throw AppError(QStringLiteral("Failed to download M3U file: ") + reply->errorString());
}

// deleted false with an empty error means the file did not exist.
struct DeleteOutcome {
    bool deleted = false;
    QString error;
};

} // namespace

QString CacheService::getCacheDirectory() {
    return PathService::getM3UCacheDirectory();
}

QString CacheService::cacheFileName(const QString& url, qint64 nowMs) {
    // Example: nowMs 5000 and a hash of 42 give "5000_42.m3u"; the time prefix keeps repeated
    // downloads of one address apart.
    return QString::number(nowMs) + u'_' + QString::number(stableHash(url)) + QStringLiteral(".m3u");
}

QCoro::Task<QString> CacheService::downloadAndCache(QString url, std::optional<HeaderMap> customHeaders,
                                                    std::optional<QString> userAgent, LoadControl* control,
                                                    std::shared_ptr<DownloadFeed> feed) {
    const QString path = getCacheDirectory() + u'/' + cacheFileName(url, QDateTime::currentMSecsSinceEpoch());
    const QString partPath = path + QStringLiteral(".part");
    std::exception_ptr failure;
    try {
        HeaderMap headers;
        // The default User-Agent goes in first, so a custom "User-Agent" header replaces it.
        headers.insert(QStringLiteral("User-Agent"),
                       userAgent.value_or(QString::fromLatin1(HttpClientService::kDefaultUserAgent)));
        for (const auto& [name, value] : customHeaders.value_or(HeaderMap()))
            headers.insert(name, value);

        // Arguments as named values: GCC 12 mishandles temporaries inside co_await.
        const QUrl address(url);
        QCoro::Task<HttpStreamResponse> opening = HttpClientService::getStream(address, headers);
        HttpStreamResponse response = co_await opening;
        // Any status other than 200 fails before the part file is opened.
        if (response.statusCode != 200)
            throw AppError(QStringLiteral("Failed to download M3U file: ") +
                           QString::number(response.statusCode));
        throwIfCancelled(control);
        QCoro::Task<> receiving = receiveInto(response, partPath, control, feed.get());
        co_await receiving;

        bool knownUtf8 = false;
        if (feed) {
            // The feed learns that the body is complete before its UTF-8 answer is awaited.
            feed->ended(true);
            // What is left is the reader catching up.
            if (control)
                control->setStage(LoadControl::Stage::reading);
            QFuture<bool> answer = feed->utf8();
            // When the reader has already found the whole body to be strict UTF-8, the background
            // step skips detection.
            knownUtf8 = co_await answer;
        }
        // The raw bytes become the UTF-8 copy off the interface thread; a
        // download that already is strict UTF-8 only changes its name.
        const QFuture<PlaylistTextDecoder::Detection> written = runInBackground([partPath, path, knownUtf8] {
            QFile raw(partPath);
            if (!raw.open(QIODevice::ReadOnly))
                throw AppError(QStringLiteral("Cannot read ") + partPath + QStringLiteral(": ") +
                               raw.errorString());
            const PlaylistTextDecoder::Detection detection =
                knownUtf8 ? PlaylistTextDecoder::plainUtf8() : PlaylistTextDecoder::detect(raw);
            if (detection.encoding == PlaylistTextDecoder::Encoding::Utf8) {
                raw.close();
                // An existing target is removed first because QFile::rename does not overwrite.
                QFile::remove(path);
                if (!QFile::rename(partPath, path))
                    throw AppError(QStringLiteral("Cannot write ") + path);
                return detection;
            }
            // QSaveFile replaces `path` only on commit, so a failed transcode leaves no
            // half-written cache file.
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                throw AppError(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") +
                               file.errorString());
            bool failed = false;
            PlaylistTextDecoder::decodeAs(raw, detection.encoding, [&](QStringView piece) {
                // After the first failed write, the short-circuit skips writing the later pieces.
                failed = failed || file.write(piece.toUtf8()) < 0;
            });
            if (failed || !file.commit())
                throw AppError(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") +
                               file.errorString());
            raw.close();
            // The part file is removed only after a successful commit; on a throw, the outer
            // cleanup removes it.
            QFile::remove(partPath);
            return detection;
        });
        const PlaylistTextDecoder::Detection detection = co_await written;
        PlaylistTextDecoder::log(detection);
        LoggerService::i(QStringLiteral("M3U file cached (UTF-8): ") + path);
        co_return path;
    } catch (...) {
        failure = std::current_exception();
    }
    // The reader lets go of the file before it is removed (Windows keeps open files).
    if (feed) {
        feed->ended(false);
        QFuture<bool> answer = feed->utf8();
        // The answer is awaited only so the reader lets go of the file; its value is ignored.
        co_await answer;
    }
    QFile::remove(partPath);
    try {
        // Sorts the failure: a cancellation passes up unlogged, any other std::exception is logged
        // and rethrown, and anything else propagates straight from the rethrow.
        std::rethrow_exception(failure);
    } catch (const LoadCancelled&) {
        throw;
    } catch (const std::exception& error) {
        LoggerService::e(QStringLiteral("Error downloading M3U file: ") + errorText(error));
        throw;
    }
}

QCoro::Task<QString> CacheService::readCacheFile(QString path) {
    const QFuture<QString> text = runInBackground([path] {
        QFile file(path);
        // A missing file gets its own message, distinct from a failure to open.
        if (!file.exists())
            throw AppError(QStringLiteral("Cache file not found: ") + path);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString());
        // Decodes as UTF-8 because downloadAndCache stores only UTF-8.
        return QString::fromUtf8(file.readAll());
    });
    co_return co_await text;
}

QCoro::Task<bool> CacheService::hasCached(std::optional<QString> path) {
    // No path means nothing is cached, without touching the file system.
    if (!path)
        co_return false;
    const QFuture<bool> exists = runInBackground([file = *path] { return QFile::exists(file); });
    co_return co_await exists;
}

QCoro::Task<> CacheService::deleteCacheFile(QString path) {
    const QFuture<DeleteOutcome> removal = runInBackground([path] {
        QFile file(path);
        // A file that is already gone is neither success nor error, so nothing is logged.
        if (!file.exists())
            return DeleteOutcome{};
        if (!file.remove())
            return DeleteOutcome{false, file.errorString()};
        return DeleteOutcome{true, {}};
    });
    const DeleteOutcome outcome = co_await removal;
    if (outcome.deleted)
        LoggerService::i(QStringLiteral("Cache file deleted: ") + path);
    else if (!outcome.error.isEmpty())
        LoggerService::e(QStringLiteral("Error deleting cache file: ") + outcome.error);
}
