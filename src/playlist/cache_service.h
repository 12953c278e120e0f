#pragma once

#include "shell/ordered_map.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class DownloadFeed;
class LoadControl;

// Downloaded playlists, kept as UTF-8 files in the playlist cache directory
// until they are replaced on request. File work runs off the user-interface
// thread.
class CacheService {
public:
    CacheService() = delete;

    static QString getCacheDirectory();

    // Downloads with the user agent (or "QuorvelPlayer/1.0") and the custom
    // headers, decodes the body (encoding detection) and writes it as UTF-8
    // without a byte-order mark; returns the new file's path. Any failure,
    // a status other than 200 included, is logged and thrown; nothing is
    // written then. The body goes to disk as it arrives, never held whole;
    // `control`, when given, receives the byte counts and can cancel.
    //
    // `feed`, when given, is told of every byte as it reaches the file, and
    // must have a reader that answers: when it finds the whole body to be
    // UTF-8, the file becomes the cached copy without another check.
    static QCoro::Task<QString> downloadAndCache(QString url, std::optional<HeaderMap> customHeaders,
                                                 std::optional<QString> userAgent,
                                                 LoadControl* control = nullptr,
                                                 std::shared_ptr<DownloadFeed> feed = {});

    // Throws AppError "Cache file not found: " + path for a missing file.
    static QCoro::Task<QString> readCacheFile(QString path);

    static QCoro::Task<bool> hasCached(std::optional<QString> path);

    // Never throws: a failure is only logged.
    static QCoro::Task<> deleteCacheFile(QString path);

    // now + "_" + a stable hash of the address + ".m3u".
    static QString cacheFileName(const QString& url, qint64 nowMs);
};
