#include "m3u_source_service.h"

#include "background_merger.h"
#include "background_task.h"
#include "cache_service.h"
#include "database_service.h"
#include "download_feed.h"
#include "load_control.h"
#include "m3u_channel_merger.h"
#include "m3u_playlist_reader.h"
#include "playlist_text_decoder.h"
#include "shell/app_error.h"
#include "shell/logger_service.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThreadPool>
#include <QUrl>
#include <memory>

// Tasks and futures are awaited as named values throughout: GCC 12 destroys
// some temporaries of a co_await expression twice.

namespace {

M3USourceService::EpgLoadStarter g_epgLoadStarter;

// Where the reader's entries go: kept as a list, or straight into the merger
// so that a large playlist never holds its entries and its channels at once.
struct EntryList {
    QList<M3UChannel> entries;
    void add(M3UChannel&& entry) { entries.append(std::move(entry)); }
    QList<M3UChannel> take() { return std::move(entries); }
};

struct MergedChannels {
    BackgroundMerger merger;
    void add(M3UChannel&& entry) { merger.add(std::move(entry)); }
    QList<ChannelWithRoutes> take() { return merger.takeChannels(); }
};

template <typename Collector>
struct Parsed {
    bool found = true;
    std::optional<PlaylistTextDecoder::Detection> detection;
    decltype(std::declval<Collector>().take()) items;
    std::optional<QString> epgUrl;
};

// Entries as the reader finds them, counted for the progress figures.
template <typename Collector>
M3UPlaylistReader countingReader(Collector& into, LoadControl* control) {
    return M3UPlaylistReader([&into, control](M3UChannel&& entry) {
        into.add(std::move(entry));
        if (control)
            control->addEntries(1);
    });
}

// How far through `file` the reader is, for the progress bar.
void told(const QFile& file, LoadControl* control) {
    if (control)
        control->setRead(file.pos(), file.size());
}

// Thrown out of a sink that the decoder would hold until the file's end.
struct CancelledWhileReading {};

// Our own cached copy is UTF-8: its bytes go to the parser as they are
// checked, in one pass, without a detour through UTF-16.
template <typename Collector>
Parsed<Collector> parseUtf8Copy(QFile& file, LoadControl* control) {
    Parsed<Collector> out;
    auto collector = std::make_unique<Collector>();
    auto reader = std::make_unique<M3UPlaylistReader>(countingReader(*collector, control));
    const auto cancelling = [control] {
        if (control && control->isCancelled())
            throw CancelledWhileReading{};
    };
    try {
        PlaylistTextDecoder::detectAndRead(
            file,
            [&](QByteArrayView bytes) {
                cancelling();
                told(file, control);
                reader->appendUtf8(bytes);
            },
            [&](QStringView text) {
                cancelling();
                told(file, control);
                reader->append(text);
            },
            [&] {
                reader.reset();
                collector = std::make_unique<Collector>();
                reader = std::make_unique<M3UPlaylistReader>(countingReader(*collector, control));
            },
            1 << 20);
    } catch (const CancelledWhileReading&) {
        throw LoadCancelled();
    }
    reader->finish();
    out.epgUrl = reader->epgUrl();
    out.items = collector->take();
    return out;
}

// Decodes the file in pieces straight into the parser, so the whole text is
// never held at once. `ownCopy`: the UTF-8 copy this program cached.
template <typename Collector>
Parsed<Collector> parseLocalFile(const QString& path, LoadControl* control, bool ownCopy) {
    Parsed<Collector> out;
    QFile file(path);
    if (!file.exists()) {
        out.found = false;
        return out;
    }
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString());
    if (control)
        control->setStage(LoadControl::Stage::reading);
    if (ownCopy)
        return parseUtf8Copy<Collector>(file, control);
    out.detection = PlaylistTextDecoder::detect(file);
    Collector collector;
    M3UPlaylistReader reader = countingReader(collector, control);
    PlaylistTextDecoder::decodeAs(file, out.detection->encoding, [&](QStringView piece) {
        throwIfCancelled(control);
        told(file, control);
        reader.append(piece);
    });
    reader.finish();
    out.epgUrl = reader.epgUrl();
    out.items = collector.take();
    return out;
}

template <typename Collector>
Parsed<Collector> parseText(const QString& text, LoadControl* control) {
    if (control)
        control->setStage(LoadControl::Stage::reading);
    Parsed<Collector> out;
    Collector collector;
    M3UPlaylistReader reader = countingReader(collector, control);
    constexpr qsizetype kPiece = 1 << 18;
    for (qsizetype at = 0; at < text.size(); at += kPiece) {
        throwIfCancelled(control);
        reader.append(QStringView(text).mid(at, kPiece));
    }
    reader.finish();
    out.epgUrl = reader.epgUrl();
    out.items = collector.take();
    return out;
}

M3USource withCache(const M3USource& source, const QString& path) {
    return source.copyWith({.cacheFilePath = Nullable<QString>{path},
                            .cacheTime = Nullable<QDateTime>{QDateTime::currentDateTime()}});
}

QCoro::Task<QString> downloadFor(M3USource source, LoadControl* control = nullptr,
                                 std::shared_ptr<DownloadFeed> feed = {}) {
    const std::optional<HeaderMap> headers = source.customHeaders();
    const std::optional<QString> userAgent = source.userAgent();
    if (control)
        control->setStage(LoadControl::Stage::downloading);
    QCoro::Task<QString> download =
        CacheService::downloadAndCache(source.content(), headers, userAgent, control, std::move(feed));
    co_return co_await download;
}

struct OnlineCopy {
    M3USource current;             // as stored, when it is
    std::optional<QString> cached; // the cached copy's path, when there is one
};

QCoro::Task<OnlineCopy> findOnlineCopy(M3USource source) {
    OnlineCopy copy{source, std::nullopt};
    if (const std::optional<qint64> id = source.id()) {
        // The stored row may carry a cache path written since the caller read its list.
        QCoro::Task<std::optional<M3USource>> reading = DatabaseService::getSourceById(*id);
        if (std::optional<M3USource> stored = co_await reading)
            copy.current = *stored;
    }
    const std::optional<QString> cachePath = copy.current.cacheFilePath();
    QCoro::Task<bool> checking = CacheService::hasCached(cachePath);
    if (co_await checking) {
        copy.cached = *cachePath;
        LoggerService::i(QStringLiteral("Loading from cache: ") + *cachePath);
    }
    co_return copy;
}

// Downloads the source into the cache and stores the copy's path with it.
QCoro::Task<QString> downloadCopy(M3USource current, LoadControl* control,
                                  std::shared_ptr<DownloadFeed> feed) {
    LoggerService::i(QStringLiteral("Downloading from URL: ") + current.content());
    QCoro::Task<QString> download = downloadFor(current, control, std::move(feed));
    const QString path = co_await download;
    const M3USource updated = withCache(current, path);
    QCoro::Task<> storing = M3USourceService::updateSource(updated);
    co_await storing;
    co_return path;
}

// Waits for `future` to finish, whatever it ends with.
template <typename T>
QCoro::Task<> settled(QFuture<T> future) {
    try {
        co_await future;
    } catch (...) {
        // Only its end matters here.
    }
}

// Readers of downloads wait on the network most of the time: they get
// threads of their own rather than holding the shared workers.
Q_GLOBAL_STATIC(QThreadPool, g_downloadReaders)

// Parses a download while it is being written, so that a large playlist is
// read as it arrives. nullopt when the bytes turn out not to be plain UTF-8
// that looks like a playlist, or the download does not complete: the caller
// then reads the cached copy as usual.
template <typename Collector>
std::optional<Parsed<Collector>> parseWhileDownloading(DownloadFeed& feed, LoadControl* control) {
    bool utf8 = false;
    const auto answer = qScopeGuard([&] { feed.setUtf8(utf8); });
    const QString path = feed.waitForPath();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    Parsed<Collector> out;
    Collector collector;
    M3UPlaylistReader reader = countingReader(collector, control);
    PlaylistTextDecoder::Utf8Check check;
    const auto toReader = [&reader](QByteArrayView text) {
        reader.appendUtf8(text);
    };
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 have = 0;
    for (;;) {
        const DownloadFeed::Progress progress = feed.waitForMore(have);
        while (have < progress.written) {
            if (control && control->isCancelled())
                return std::nullopt;
            const qint64 n =
                file.read(buffer.data(), std::min<qint64>(buffer.size(), progress.written - have));
            if (n <= 0)
                return std::nullopt;
            have += n;
            if (control)
                control->setRead(have, control->bytesTotal());
            if (!check.pass(QByteArrayView(buffer.constData(), n), toReader))
                return std::nullopt;
        }
        if (progress.ended) {
            if (!progress.complete)
                return std::nullopt;
            break;
        }
    }
    if (check.finish() != PlaylistTextDecoder::Encoding::Utf8)
        return std::nullopt;
    utf8 = true;
    // The writer may keep the file from here on, while the channels are finished.
    file.close();
    feed.setUtf8(true);
    // A parse error counts only now that the bytes are known to be UTF-8.
    check.raiseSinkError();
    reader.finish();
    out.epgUrl = reader.epgUrl();
    out.items = collector.take();
    return out;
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

M3USourceService::EpgLoadStarter M3USourceService::epgLoadStarter() {
    return g_epgLoadStarter;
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

namespace {

// Reads any kind of source into `Collector`, off the interface thread.
template <typename Collector>
QCoro::Task<Parsed<Collector>> parseSource(M3USource source, LoadControl* control) {
    QString path;
    QString missing;
    switch (source.type()) {
    case M3USourceType::textContent: {
        const QFuture<Parsed<Collector>> parsing = runInBackground(
            [text = source.content(), control] { return parseText<Collector>(text, control); });
        co_return co_await parsing;
    }
    case M3USourceType::onlineUrl: {
        missing = QStringLiteral("Cache file not found: ");
        QCoro::Task<OnlineCopy> finding = findOnlineCopy(source);
        OnlineCopy copy = co_await finding;
        if (copy.cached) {
            path = *copy.cached;
            break;
        }
        auto feed = std::make_shared<DownloadFeed>();
        const QFuture<std::optional<Parsed<Collector>>> reading =
            runInBackground(g_downloadReaders(),
                            [feed, control] { return parseWhileDownloading<Collector>(*feed, control); });
        std::exception_ptr failure;
        try {
            QCoro::Task<QString> downloading = downloadCopy(copy.current, control, feed);
            path = co_await downloading;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // The reader holds `control`: it has to be done before the caller may drop it.
            feed->ended(false);
            QCoro::Task<> settling = settled(reading);
            co_await settling;
            std::rethrow_exception(failure);
        }
        if (control)
            control->setStage(LoadControl::Stage::reading);
        QFuture<std::optional<Parsed<Collector>>> finished = reading;
        std::optional<Parsed<Collector>> early = co_await finished;
        if (early)
            co_return std::move(*early);
        break;
    }
    case M3USourceType::localFile:
        path = source.content();
        missing = QStringLiteral("Local file not found: ");
        break;
    }
    const bool ownCopy = source.type() == M3USourceType::onlineUrl;
    const QFuture<Parsed<Collector>> parsing = runInBackground(
        [path, control, ownCopy] { return parseLocalFile<Collector>(path, control, ownCopy); });
    Parsed<Collector> parsed = co_await parsing;
    if (!parsed.found)
        throw AppError(missing + path);
    // The cached copy was written as UTF-8 by us; only the user's own files are worth the lines.
    if (source.type() == M3USourceType::localFile && parsed.detection)
        PlaylistTextDecoder::log(*parsed.detection);
    co_return parsed;
}

void startGuideFor(const M3USource& source, const std::optional<QString>& declared) {
    if (declared)
        LoggerService::i(QStringLiteral("Detected url-tvg in M3U: ") + *declared);
    // The playlist's own guide wins over the one set on the source.
    const std::optional<QString> guideUrl = declared ? declared : source.epgUrl();
    if (guideUrl && !guideUrl->isEmpty() && g_epgLoadStarter) {
        LoggerService::i(QStringLiteral("Starting EPG load in background for: ") + source.name() +
                         QStringLiteral(" (url: ") + *guideUrl + u')');
        std::optional<HeaderMap> headers = source.customHeaders();
        if (headers && headers->isEmpty())
            headers.reset();
        QCoro::Task<> detached = startEpgLoad(g_epgLoadStarter, *guideUrl, headers, source.userAgent());
    }
}

} // namespace

QCoro::Task<M3USourceLoadResult> M3USourceService::loadSource(M3USource source,
                                                              std::shared_ptr<LoadControl> control) {
    QCoro::Task<Parsed<EntryList>> parsing = parseSource<EntryList>(source, control.get());
    Parsed<EntryList> parsed = co_await parsing;
    startGuideFor(source, parsed.epgUrl);
    co_return M3USourceLoadResult{std::move(parsed.items), parsed.epgUrl};
}

QCoro::Task<M3USourceOpenResult> M3USourceService::openSource(M3USource source,
                                                              std::shared_ptr<LoadControl> control) {
    QCoro::Task<Parsed<MergedChannels>> parsing = parseSource<MergedChannels>(source, control.get());
    Parsed<MergedChannels> parsed = co_await parsing;
    startGuideFor(source, parsed.epgUrl);
    co_return M3USourceOpenResult{std::move(parsed.items), parsed.epgUrl};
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
