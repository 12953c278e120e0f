#include "cache_service.h"

#include "background_task.h"
#include "http_client_service.h"
#include "playlist_text_decoder.h"
#include "shell/app_error.h"
#include "shell/logger_service.h"
#include "shell/path_service.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>

namespace {

QString errorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

// FNV-1a over the UTF-8 address: the same name part in every run and build.
quint32 stableHash(const QString& text) {
    quint32 hash = 2166136261u;
    for (const char c : text.toUtf8()) {
        hash ^= quint8(c);
        hash *= 16777619u;
    }
    return hash;
}

struct DeleteOutcome {
    bool deleted = false;
    QString error;
};

} // namespace

QString CacheService::getCacheDirectory() {
    return PathService::getM3UCacheDirectory();
}

QString CacheService::cacheFileName(const QString& url, qint64 nowMs) {
    return QString::number(nowMs) + u'_' + QString::number(stableHash(url)) + QStringLiteral(".m3u");
}

QCoro::Task<QString> CacheService::downloadAndCache(QString url, std::optional<HeaderMap> customHeaders,
                                                    std::optional<QString> userAgent) {
    try {
        HeaderMap headers;
        headers.insert(QStringLiteral("User-Agent"),
                       userAgent.value_or(QString::fromLatin1(HttpClientService::kDefaultUserAgent)));
        for (const auto& [name, value] : customHeaders.value_or(HeaderMap()))
            headers.insert(name, value);

        // Arguments as named values: GCC 12 mishandles temporaries inside co_await.
        const QUrl address(url);
        const HttpResponse response = co_await HttpClientService::get(address, headers);
        if (response.statusCode != 200)
            throw AppError(QStringLiteral("Failed to download M3U file: ") +
                           QString::number(response.statusCode));

        const QString path =
            getCacheDirectory() + u'/' + cacheFileName(url, QDateTime::currentMSecsSinceEpoch());
        const QFuture<PlaylistTextDecoder::Detection> written = runInBackground([body = response.body, path] {
            const PlaylistTextDecoder::Detection detection = PlaylistTextDecoder::detect(body);
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(PlaylistTextDecoder::decodeAs(body, detection.encoding).toUtf8()) < 0 ||
                !file.commit())
                throw AppError(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") +
                               file.errorString());
            return detection;
        });
        const PlaylistTextDecoder::Detection detection = co_await written;
        PlaylistTextDecoder::log(detection);
        LoggerService::i(QStringLiteral("M3U file cached (UTF-8): ") + path);
        co_return path;
    } catch (const std::exception& error) {
        LoggerService::e(QStringLiteral("Error downloading M3U file: ") + errorText(error));
        throw;
    }
}

QCoro::Task<QString> CacheService::readCacheFile(QString path) {
    const QFuture<QString> text = runInBackground([path] {
        QFile file(path);
        if (!file.exists())
            throw AppError(QStringLiteral("Cache file not found: ") + path);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString());
        return QString::fromUtf8(file.readAll());
    });
    co_return co_await text;
}

QCoro::Task<bool> CacheService::hasCached(std::optional<QString> path) {
    if (!path)
        co_return false;
    const QFuture<bool> exists = runInBackground([file = *path] { return QFile::exists(file); });
    co_return co_await exists;
}

QCoro::Task<> CacheService::deleteCacheFile(QString path) {
    const QFuture<DeleteOutcome> removal = runInBackground([path] {
        QFile file(path);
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
