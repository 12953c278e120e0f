#pragma once

#include "shell/ordered_map.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

// Fetches guide files over HTTP into the guide cache directory: a text path
// that stores decompressed XML and remembers the last download in
// "epg_metadata", and a streaming path that writes the body to disk as
// received (gzip kept compressed) for the guide library. Called on the UI
// thread; decompression, decoding and file reads and writes run in workers.
class EPGService {
public:
    EPGService() = delete;

    static constexpr std::chrono::seconds kTimeout{300};
    static constexpr qint64 kProgressStep = 10 * 1024 * 1024;

    // The guide as text, from the same-day cache when it holds this URL.
    static QCoro::Task<QString> loadEPG(QString url, std::optional<HeaderMap> headers = std::nullopt,
                                        std::optional<QString> userAgent = std::nullopt);
    // loadEPG without the text: the same-day cache or a fresh download, for a
    // caller that only wants the guide cached (a large guide's text would
    // take twice its size in memory for nothing).
    static QCoro::Task<> prefetchEPG(QString url, std::optional<HeaderMap> headers = std::nullopt,
                                     std::optional<QString> userAgent = std::nullopt);
    // Path of the UTF-8 text file written.
    static QCoro::Task<QString> downloadAndCacheEPG(QString url,
                                                    std::optional<HeaderMap> headers = std::nullopt,
                                                    std::optional<QString> userAgent = std::nullopt);
    // Path of the file written: ".xml.gz" for a gzip body, ".xml" otherwise.
    static QCoro::Task<QString> downloadAndCacheEPG2(QString url,
                                                     std::optional<HeaderMap> headers = std::nullopt,
                                                     std::optional<QString> userAgent = std::nullopt);

    static bool isEPGCacheValid(const QString& url);
    // Reads the file off the interface thread.
    static QCoro::Task<std::optional<QString>> readCachedEPG(QString url);

    // The cache file "epg_metadata" names for this URL, if it names this URL.
    static std::optional<QString> cachedFilePath(const QString& url);

    static QString _generateCacheFileName(const QString& url);
    static QString _generateEPGCacheFileName(const QString& urlText, bool gzip);

    // "User-Agent" (given or default) first, then the custom headers.
    static HeaderMap requestHeaders(const std::optional<HeaderMap>& headers,
                                    const std::optional<QString>& userAgent);

    // Shortens the 300-second limits; zero restores them.
    static void setTimeoutForTesting(std::chrono::milliseconds limit);
};
