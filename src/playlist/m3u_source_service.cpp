#include "m3u_source_service.h"

#include "background_task.h"
#include "cache_service.h"
#include "database_service.h"
#include "m3u_parser.h"
#include "m3u_playlist_reader.h"
#include "playlist_text_decoder.h"
#include "shell/app_error.h"
#include "shell/logger_service.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

// Tasks and futures are awaited as named values throughout: GCC 12 destroys
// some temporaries of a co_await expression twice.

namespace {

M3USourceService::EpgLoadStarter g_epgLoadStarter;

struct ParsedFile {
    bool found = false;
    PlaylistTextDecoder::Detection detection;
    M3UParseResult result;
};

// Decodes the file in pieces straight into the parser, so the whole text is
// never held at once.
ParsedFile parseLocalFile(const QString& path) {
    ParsedFile out;
    QFile file(path);
    if (!file.exists())
        return out;
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString());
    out.found = true;
    out.detection = PlaylistTextDecoder::detect(file);
    M3UPlaylistReader reader([&](M3UChannel&& entry) { out.result.channels.append(std::move(entry)); });
    PlaylistTextDecoder::decodeAs(file, out.detection.encoding,
                                  [&](QStringView piece) { reader.append(piece); });
    reader.finish();
    out.result.epgUrl = reader.epgUrl();
    return out;
}

QCoro::Task<M3UParseResult> parseText(QString text) {
    const QFuture<M3UParseResult> parsed =
        runInBackground([text = std::move(text)] { return M3UParser::parseWithMetadata(text); });
    co_return co_await parsed;
}

QCoro::Task<M3UParseResult> loadLocalFile(QString path) {
    const QFuture<ParsedFile> parsing = runInBackground([path] { return parseLocalFile(path); });
    ParsedFile parsed = co_await parsing;
    if (!parsed.found)
        throw AppError(QStringLiteral("Local file not found: ") + path);
    PlaylistTextDecoder::log(parsed.detection);
    co_return std::move(parsed.result);
}

M3USource withCache(const M3USource& source, const QString& path) {
    return source.copyWith({.cacheFilePath = Nullable<QString>{path},
                            .cacheTime = Nullable<QDateTime>{QDateTime::currentDateTime()}});
}

QCoro::Task<QString> downloadFor(M3USource source) {
    const std::optional<HeaderMap> headers = source.customHeaders();
    const std::optional<QString> userAgent = source.userAgent();
    QCoro::Task<QString> download = CacheService::downloadAndCache(source.content(), headers, userAgent);
    co_return co_await download;
}

// The cached copy, downloaded first when there is none.
QCoro::Task<QString> loadOnlineText(M3USource source) {
    M3USource current = source;
    if (const std::optional<qint64> id = source.id()) {
        // The stored row may carry a cache path written since the caller read its list.
        QCoro::Task<std::optional<M3USource>> reading = DatabaseService::getSourceById(*id);
        if (std::optional<M3USource> stored = co_await reading)
            current = *stored;
    }
    const std::optional<QString> cachePath = current.cacheFilePath();
    QCoro::Task<bool> checking = CacheService::hasCached(cachePath);
    QString path;
    if (co_await checking) {
        path = *cachePath;
        LoggerService::i(QStringLiteral("Loading from cache: ") + path);
    } else {
        LoggerService::i(QStringLiteral("Downloading from URL: ") + current.content());
        QCoro::Task<QString> download = downloadFor(current);
        path = co_await download;
        const M3USource updated = withCache(current, path);
        QCoro::Task<> storing = M3USourceService::updateSource(updated);
        co_await storing;
    }
    QCoro::Task<QString> reading = CacheService::readCacheFile(path);
    co_return co_await reading;
}

// Runs detached from loadSource: the guide's failure never reaches the user.
QCoro::Task<> startEpgLoad(M3USourceService::EpgLoadStarter starter, QString url,
                           std::optional<HeaderMap> headers, std::optional<QString> userAgent) {
    try {
        QCoro::Task<> loading = starter(url, headers, userAgent);
        co_await loading;
    } catch (const std::exception& error) {
        LoggerService::e(QStringLiteral("EPG load failed (non-blocking): ") +
                         QString::fromUtf8(error.what()));
    }
}

} // namespace

void M3USourceService::setEpgLoadStarter(EpgLoadStarter starter) {
    g_epgLoadStarter = std::move(starter);
}

QCoro::Task<QList<M3USource>> M3USourceService::getAllSources() {
    QCoro::Task<QList<M3USource>> reading = DatabaseService::getAllSources();
    co_return co_await reading;
}

QCoro::Task<M3USource> M3USourceService::createSource(QString name, M3USourceType type, QString content,
                                                      std::optional<QString> userAgent,
                                                      std::optional<QString> epgUrl,
                                                      std::optional<HeaderMap> customHeaders) {
    const M3USource source(name, type, content,
                           {.userAgent = userAgent, .epgUrl = epgUrl, .customHeaders = customHeaders});
    QCoro::Task<qint64> inserting = DatabaseService::insertSource(source);
    const qint64 id = co_await inserting;
    co_return source.copyWith({.id = id});
}

QCoro::Task<> M3USourceService::updateSource(M3USource source) {
    QCoro::Task<int> updating = DatabaseService::updateSource(source);
    co_await updating;
}

QCoro::Task<> M3USourceService::deleteSource(M3USource source) {
    if (const std::optional<QString> path = source.cacheFilePath()) {
        QCoro::Task<> removing = CacheService::deleteCacheFile(*path);
        co_await removing;
    }
    if (const std::optional<qint64> id = source.id()) {
        QCoro::Task<int> deleting = DatabaseService::deleteSource(*id);
        co_await deleting;
    }
}

QCoro::Task<M3USource> M3USourceService::updateSourceCache(M3USource source) {
    if (source.type() != M3USourceType::onlineUrl)
        throw AppError(QStringLiteral("Only online URL sources can be updated"));
    if (const std::optional<QString> path = source.cacheFilePath()) {
        QCoro::Task<> removing = CacheService::deleteCacheFile(*path);
        co_await removing;
    }
    LoggerService::i(QStringLiteral("Updating cache for: ") + source.name());
    QCoro::Task<QString> download = downloadFor(source);
    const QString path = co_await download;
    const M3USource updated = withCache(source, path);
    QCoro::Task<> storing = updateSource(updated);
    co_await storing;
    co_return updated;
}

QCoro::Task<M3USourceLoadResult> M3USourceService::loadSource(M3USource source) {
    M3UParseResult parsed;
    switch (source.type()) {
    case M3USourceType::textContent: {
        QCoro::Task<M3UParseResult> parsing = parseText(source.content());
        parsed = co_await parsing;
        break;
    }
    case M3USourceType::onlineUrl: {
        QCoro::Task<QString> reading = loadOnlineText(source);
        QString text = co_await reading;
        QCoro::Task<M3UParseResult> parsing = parseText(std::move(text));
        parsed = co_await parsing;
        break;
    }
    case M3USourceType::localFile: {
        QCoro::Task<M3UParseResult> parsing = loadLocalFile(source.content());
        parsed = co_await parsing;
        break;
    }
    }

    if (parsed.epgUrl)
        LoggerService::i(QStringLiteral("Detected url-tvg in M3U: ") + *parsed.epgUrl);
    // The playlist's own guide wins over the one set on the source.
    const std::optional<QString> guideUrl = parsed.epgUrl ? parsed.epgUrl : source.epgUrl();
    if (guideUrl && !guideUrl->isEmpty() && g_epgLoadStarter) {
        LoggerService::i(QStringLiteral("Starting EPG load in background for: ") + source.name() +
                         QStringLiteral(" (url: ") + *guideUrl + u')');
        std::optional<HeaderMap> headers = source.customHeaders();
        if (headers && headers->isEmpty())
            headers.reset();
        QCoro::Task<> detached = startEpgLoad(g_epgLoadStarter, *guideUrl, headers, source.userAgent());
    }
    co_return M3USourceLoadResult{std::move(parsed.channels), parsed.epgUrl};
}

M3USource M3USourceService::sourceFromPickedFile(const QString& path) {
    static const QRegularExpression extension(QStringLiteral(R"(\.(m3u|m3u8|txt)$)"));
    QString name = QFileInfo(path).fileName();
    name.remove(extension);
    return M3USource(name, M3USourceType::localFile, path);
}

bool M3USourceService::validateM3UContent(const QString& text) {
    return !text.trimmed().isEmpty() &&
           (text.contains(QLatin1String("#EXTM3U")) || text.contains(QLatin1String("#EXTINF")));
}

bool M3USourceService::validateUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}
