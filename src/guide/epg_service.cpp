#include "epg_service.h"

#include "guide_clock.h"
#include "playlist/background_task.h"
#include "playlist/http_client_service.h"
#include "shell/app_error.h"
#include "shell/logger_service.h"
#include "shell/path_service.h"
#include "shell/settings_service.h"
#include "with_timeout.h"

#include <QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPromise>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTimer>
#include <zlib.h>

namespace {

const QString kMetadataKey = QStringLiteral("epg_metadata");
const QString kFailurePrefix = QStringLiteral("Failed to download EPG: ");
constexpr qint64 kChunkBytes = 256 * 1024;
// Keeps the network layer from buffering ahead of the disk.
constexpr qint64 kReadBufferBytes = 1024 * 1024;

std::chrono::milliseconds g_timeout = EPGService::kTimeout;

QString describe(const std::exception& error) {
    if (const auto* app = dynamic_cast<const AppError*>(&error))
        return app->message();
    return QString::fromLocal8Bit(error.what());
}

// A non-200 status is raised in its final form; anything else gets the prefix.
AppError downloadFailure(const QString& text) {
    return AppError(text.startsWith(kFailurePrefix) ? text : kFailurePrefix + text);
}

QString timeoutText() {
    return QStringLiteral("No response within %1 seconds").arg(double(g_timeout.count()) / 1000.0);
}

std::optional<QString> headerValue(const HeaderMap& headers, QLatin1String name) {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return std::nullopt;
}

QString readUtf8File(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        throw AppError(QStringLiteral("Invalid UTF-8 in ") + path);
    return text;
}

// How many leading bytes end on a whole UTF-8 sequence: a sequence cut off by
// the end waits for the next piece, so that decoding piece by piece gives
// what decoding the whole would.
qsizetype wholeSequencesLength(QByteArrayView bytes) {
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const quint8 c = quint8(bytes[n - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        const qsizetype need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return need > back ? n - back : n;
    }
    return n;
}

// Writes bytes as leniently decoded UTF-8 text (malformed sequences
// replaced), piece by piece: a guide of hundreds of MB never exists whole.
class LenientTextFile {
public:
    explicit LenientTextFile(const QString& path)
        : m_file(path) {
        if (!m_file.open(QIODevice::WriteOnly))
            fail();
    }
    void add(QByteArrayView bytes) {
        m_pending.append(bytes);
        const qsizetype whole = wholeSequencesLength(m_pending);
        write(QByteArrayView(m_pending).first(whole));
        m_pending.remove(0, whole);
    }
    // The text's length in UTF-16 units.
    qsizetype commit() {
        write(m_pending);
        m_pending.clear();
        if (!m_file.commit())
            fail();
        return m_length;
    }

private:
    void write(QByteArrayView bytes) {
        if (bytes.isEmpty())
            return;
        const QString text = QString::fromUtf8(bytes);
        m_length += text.size();
        const QByteArray utf8 = text.toUtf8();
        if (m_file.write(utf8) != utf8.size())
            fail();
    }
    [[noreturn]] void fail() {
        throw AppError(QStringLiteral("Cannot write ") + m_file.fileName() + QStringLiteral(": ") +
                       m_file.errorString());
    }
    QSaveFile m_file;
    QByteArray m_pending;
    qsizetype m_length = 0;
};

// A decompression failure, told apart from file errors.
struct GzipError {
    QString reason;
};

// Every member of a (possibly multi-member) gzip file into `text`; throws
// GzipError on damage.
void gunzipInto(const QString& compressed, LenientTextFile& text) {
    QFile in(compressed);
    if (!in.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read ") + compressed + QStringLiteral(": ") + in.errorString());
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        throw AppError(QStringLiteral("cannot start the gzip decoder"));
    const auto finish = qScopeGuard([&] { inflateEnd(&stream); });
    QByteArray input(kChunkBytes, Qt::Uninitialized);
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    int status = Z_OK;
    while (true) {
        if (stream.avail_in == 0) {
            const qint64 got = in.read(input.data(), input.size());
            if (got < 0)
                throw AppError(QStringLiteral("Cannot read ") + compressed + QStringLiteral(": ") +
                               in.errorString());
            if (got == 0)
                break;
            stream.next_in = reinterpret_cast<Bytef*>(input.data());
            stream.avail_in = uInt(got);
        }
        if (status == Z_STREAM_END)
            inflateReset(&stream); // another member follows
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = uInt(chunk.size());
        status = inflate(&stream, Z_NO_FLUSH);
        text.add(QByteArrayView(chunk).first(chunk.size() - qsizetype(stream.avail_out)));
        if (status == Z_STREAM_END || status == Z_OK || (status == Z_BUF_ERROR && stream.avail_in == 0))
            continue;
        throw GzipError{stream.msg ? QString::fromLatin1(stream.msg) : QStringLiteral("corrupt data")};
    }
    if (status != Z_STREAM_END)
        throw GzipError{QStringLiteral("truncated gzip data")};
}

void copyInto(const QString& raw, LenientTextFile& text) {
    QFile in(raw);
    if (!in.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read ") + raw + QStringLiteral(": ") + in.errorString());
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    qint64 got = 0;
    while ((got = in.read(chunk.data(), chunk.size())) > 0)
        text.add(QByteArrayView(chunk).first(got));
    if (got < 0)
        throw AppError(QStringLiteral("Cannot read ") + raw + QStringLiteral(": ") + in.errorString());
}

// What the text path did off the interface thread, for the log lines that follow.
struct StoredText {
    qsizetype textLength = 0;
    std::optional<QString> decompressionError; // gunzip failed; the raw bytes were decoded
};

// Decompresses (when asked) the received body `raw`, decodes it leniently and
// writes the guide text, in pieces: a guide of hundreds of MB would otherwise
// sit in memory several times over.
StoredText decodeAndStore(const QString& raw, bool gzip, const QString& path) {
    StoredText out;
    if (gzip) {
        try {
            LenientTextFile text(path);
            gunzipInto(raw, text);
            out.textLength = text.commit();
            return out;
        } catch (const GzipError& error) {
            out.decompressionError = error.reason; // the unfinished file is dropped
        }
    }
    LenientTextFile text(path);
    copyInto(raw, text);
    out.textLength = text.commit();
    return out;
}

// A fresh download file in `directory`, open for writing. Two downloads
// starting in the same millisecond must not share a file: the next
// millisecond is tried. Whether the name was taken cannot be asked
// afterwards (the other download may have renamed its file meanwhile), so
// any failure moves on, a bounded number of times.
QString openDownloadFile(const QString& directory, QFile& file) {
    constexpr int kAttempts = 64;
    const qint64 start = GuideClock::now().toMSecsSinceEpoch();
    QString path;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        path = directory + QStringLiteral("/epg_download_") + QString::number(start + attempt) +
               QStringLiteral(".tmp");
        file.setFileName(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
    }
    throw AppError(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
}

struct Metadata {
    QString url;
    QString fileName;
    double cacheTime = 0;
};

// Nothing when absent or not the expected shape.
std::optional<Metadata> readMetadata() {
    const std::optional<QString> stored = SettingsService::getString(kMetadataKey);
    if (!stored)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    if (!o.value(QStringLiteral("url")).isString() || !o.value(QStringLiteral("fileName")).isString() ||
        !o.value(QStringLiteral("cacheTime")).isDouble())
        return std::nullopt;
    return Metadata{o.value(QStringLiteral("url")).toString(), o.value(QStringLiteral("fileName")).toString(),
                    o.value(QStringLiteral("cacheTime")).toDouble()};
}

// Resumes when the reply has bytes to read or has ended.
QCoro::Task<> dataOrEnd(QNetworkReply* reply) {
    if (reply->isFinished() || reply->bytesAvailable() > 0)
        co_return;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const auto wake = [promise] {
        if (!promise->future().isFinished())
            promise->finish();
    };
    const auto readable = QObject::connect(reply, &QNetworkReply::readyRead, reply, wake);
    const auto finished = QObject::connect(reply, &QNetworkReply::finished, reply, wake);
    co_await promise->future();
    QObject::disconnect(readable);
    QObject::disconnect(finished);
}

// Writes a download's chunks to its file on pool threads, one at a time and
// in order, while the next chunk comes in: written on the interface thread,
// a guide of hundreds of MB holds it for tens of milliseconds at a time.
class ChunkWriter {
public:
    ChunkWriter(QFile& file, const QString& path)
        : m_file(&file)
        , m_path(path) {}
    // A write still running when a failure ends the download must not
    // outlive the file.
    ~ChunkWriter() {
        if (m_pending)
            m_pending->waitForFinished();
    }
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    // Waits for the previous chunk's write, then starts this one's.
    QCoro::Task<> add(QByteArray chunk) {
        QCoro::Task<> settling = settle();
        co_await settling;
        m_pending = runInBackground([file = m_file, chunk = std::move(chunk)] {
            return file->write(chunk) == chunk.size() ? QString() : file->errorString();
        });
    }
    // Waits for the last write and closes the file.
    QCoro::Task<> finish() {
        QCoro::Task<> settling = settle();
        co_await settling;
        m_file->close();
    }

private:
    QCoro::Task<> settle() {
        if (!m_pending)
            co_return;
        const QFuture<QString> pending = *m_pending;
        const QString error = co_await pending;
        m_pending.reset();
        if (!error.isEmpty())
            throw AppError(QStringLiteral("Cannot write ") + m_path + QStringLiteral(": ") + error);
    }

    QFile* m_file;
    QString m_path;
    std::optional<QFuture<QString>> m_pending;
};

} // namespace

void EPGService::setTimeoutForTesting(std::chrono::milliseconds limit) {
    g_timeout = limit.count() > 0 ? limit : std::chrono::milliseconds(kTimeout);
}

HeaderMap EPGService::requestHeaders(const std::optional<HeaderMap>& headers,
                                     const std::optional<QString>& userAgent) {
    HeaderMap out;
    out.insert(QStringLiteral("User-Agent"),
               userAgent.value_or(QString::fromLatin1(HttpClientService::kDefaultUserAgent)));
    if (headers)
        for (const auto& [name, value] : *headers)
            out.insert(name, value);
    return out;
}

QString EPGService::_generateCacheFileName(const QString& url) {
    return _generateEPGCacheFileName(url, false);
}

QString EPGService::_generateEPGCacheFileName(const QString& urlText, bool gzip) {
    // FNV-1a over the UTF-8 bytes: the same on every run and platform.
    quint64 hash = 14695981039346656037ull;
    for (const char byte : urlText.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 1099511628211ull;
    }
    const quint64 nonNegative = hash & 0x7fffffffffffffffull;
    return QStringLiteral("epg_") + QString::number(nonNegative) +
           (gzip ? QStringLiteral(".xml.gz") : QStringLiteral(".xml"));
}

bool EPGService::isEPGCacheValid(const QString& url) {
    try {
        const std::optional<Metadata> metadata = readMetadata();
        if (!metadata || metadata->url != url)
            return false;
        const QDateTime cached = QDateTime::fromMSecsSinceEpoch(qint64(metadata->cacheTime), Qt::LocalTime);
        return cached.date() == GuideClock::now().toLocalTime().date();
    } catch (const std::exception&) {
        return false;
    }
}

QCoro::Task<std::optional<QString>> EPGService::readCachedEPG(QString url) {
    const std::optional<QString> path = cachedFilePath(url);
    if (!path)
        co_return std::nullopt;
    const QFuture<std::optional<QString>> read = runInBackground([path = *path]() -> std::optional<QString> {
        if (!QFile::exists(path))
            return std::nullopt;
        try {
            return readUtf8File(path);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    });
    co_return co_await read;
}

QCoro::Task<QString> EPGService::loadEPG(QString url, std::optional<HeaderMap> headers,
                                         std::optional<QString> userAgent) {
    LoggerService::d(QStringLiteral("EPG: Loading from ") + url);
    if (isEPGCacheValid(url)) {
        LoggerService::i(QStringLiteral("EPG: Using valid cache"));
        QCoro::Task<std::optional<QString>> reading = readCachedEPG(url);
        std::optional<QString> cached = co_await reading;
        if (cached)
            co_return *cached;
    }
    LoggerService::i(QStringLiteral("EPG: Cache invalid or not found, downloading..."));
    QCoro::Task<QString> download = downloadAndCacheEPG(url, headers, userAgent);
    const QString path = co_await download;
    const QFuture<QString> read = runInBackground([path] { return readUtf8File(path); });
    co_return co_await read;
}

QCoro::Task<> EPGService::prefetchEPG(QString url, std::optional<HeaderMap> headers,
                                      std::optional<QString> userAgent) {
    LoggerService::d(QStringLiteral("EPG: Loading from ") + url);
    if (isEPGCacheValid(url)) {
        LoggerService::i(QStringLiteral("EPG: Using valid cache"));
        const std::optional<QString> path = cachedFilePath(url);
        if (path && QFile::exists(*path))
            co_return;
    }
    LoggerService::i(QStringLiteral("EPG: Cache invalid or not found, downloading..."));
    QCoro::Task<QString> download = downloadAndCacheEPG(url, headers, userAgent);
    co_await download;
}

std::optional<QString> EPGService::cachedFilePath(const QString& url) {
    try {
        const std::optional<Metadata> metadata = readMetadata();
        if (!metadata || metadata->url != url)
            return std::nullopt;
        return PathService::getEPGCacheDirectory() + u'/' + metadata->fileName;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QCoro::Task<QString> EPGService::downloadAndCacheEPG(QString url, std::optional<HeaderMap> headers,
                                                     std::optional<QString> userAgent) {
    QString received;
    try {
        LoggerService::d(QStringLiteral("EPG: Starting download from ") + url);
        QElapsedTimer clock;
        clock.start();
        HttpStreamResponse response =
            co_await withTimeout(HttpClientService::getStream(QUrl(url), requestHeaders(headers, userAgent)),
                                 g_timeout, timeoutText());
        if (response.statusCode != 200)
            throw AppError(kFailurePrefix + QString::number(response.statusCode));
        QNetworkReply* reply = response.reply.get();
        reply->setReadBufferSize(kReadBufferBytes);
        // The body must be in within the same limit as the head.
        bool timedOut = false;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, reply, [reply, &timedOut] {
            timedOut = true;
            reply->abort();
        });
        deadline.start(std::chrono::milliseconds(std::max<qint64>(0, g_timeout.count() - clock.elapsed())));

        const bool gzip = url.toLower().endsWith(QLatin1String(".gz")) ||
                          headerValue(response.headers, QLatin1String("content-encoding"))
                              .value_or(QString())
                              .toLower()
                              .contains(QLatin1String("gzip"));
        const QString directory = PathService::getEPGCacheDirectory();
        // Received to disk and decoded from there: the whole body and its
        // text in memory would be several times the guide's size.
        QFile file;
        received = openDownloadFile(directory, file);
        ChunkWriter writer(file, received);
        while (true) {
            co_await dataOrEnd(reply);
            if (reply->bytesAvailable() <= 0) {
                if (reply->isFinished())
                    break;
                continue;
            }
            QCoro::Task<> adding = writer.add(reply->read(std::min(reply->bytesAvailable(), kChunkBytes)));
            co_await adding;
        }
        QCoro::Task<> finishing = writer.finish();
        co_await finishing;
        deadline.stop();
        if (timedOut)
            throw AppError(timeoutText());
        if (reply->error() != QNetworkReply::NoError)
            throw AppError(reply->errorString());

        if (gzip)
            LoggerService::d(QStringLiteral("EPG: Detected gzip compression, decompressing..."));
        const QString fileName = _generateCacheFileName(url);
        const QString path = directory + u'/' + fileName;
        // The received body is removed there too: unlinking a file of
        // hundreds of MB takes the file system a good part of a frame.
        const QFuture<StoredText> stored = runInBackground([received, gzip, path] {
            StoredText out = decodeAndStore(received, gzip, path);
            QFile::remove(received);
            return out;
        });
        const StoredText result = co_await stored;
        received.clear();
        if (gzip && !result.decompressionError)
            LoggerService::d(QStringLiteral("EPG: Decompression successful"));
        else if (result.decompressionError)
            LoggerService::e(QStringLiteral("EPG: Decompression failed - ") + *result.decompressionError +
                             QStringLiteral(", trying direct decode"));
        LoggerService::d(QStringLiteral("EPG: Download completed, size: ") +
                         QString::number(result.textLength) + QStringLiteral(" bytes"));
        LoggerService::i(QStringLiteral("EPG: Cached to ") + path);

        QJsonObject metadata;
        metadata.insert(QStringLiteral("url"), url);
        metadata.insert(QStringLiteral("fileName"), fileName);
        metadata.insert(QStringLiteral("cacheTime"), double(GuideClock::now().toMSecsSinceEpoch()));
        metadata.insert(QStringLiteral("size"), double(result.textLength));
        SettingsService::setString(kMetadataKey,
                                   QString::fromUtf8(QJsonDocument(metadata).toJson(QJsonDocument::Compact)));
        LoggerService::d(QStringLiteral("EPG: Metadata saved"));
        co_return path;
    } catch (const std::exception& error) {
        if (!received.isEmpty())
            QFile::remove(received);
        LoggerService::e(QStringLiteral("EPG: Error downloading - ") + describe(error));
        throw downloadFailure(describe(error));
    }
}

QCoro::Task<QString> EPGService::downloadAndCacheEPG2(QString url, std::optional<HeaderMap> headers,
                                                      std::optional<QString> userAgent) {
    QString temporary;
    try {
        LoggerService::d(QStringLiteral("EPG: Downloading EPG from ") + url);
        HttpStreamResponse response =
            co_await withTimeout(HttpClientService::getStream(QUrl(url), requestHeaders(headers, userAgent)),
                                 g_timeout, timeoutText());
        if (response.statusCode != 200)
            throw AppError(kFailurePrefix + QString::number(response.statusCode));
        QNetworkReply* reply = response.reply.get();
        reply->setReadBufferSize(kReadBufferBytes);
        const QString requestUrl = reply->request().url().toString();
        LoggerService::d(QStringLiteral("EPG: Streaming from ") + requestUrl);

        const QString directory = PathService::getEPGCacheDirectory();
        QFile file;
        temporary = openDownloadFile(directory, file);
        ChunkWriter writer(file, temporary);

        QByteArray head;
        qint64 total = 0;
        QByteArray chunk;
        while (true) {
            co_await dataOrEnd(reply);
            if (reply->bytesAvailable() <= 0) {
                if (reply->isFinished())
                    break;
                continue;
            }
            // Chunks end on every 10 MiB mark, so the progress line comes at each one.
            const qint64 toMark = kProgressStep - total % kProgressStep;
            chunk = reply->read(std::min({reply->bytesAvailable(), kChunkBytes, toMark}));
            if (head.size() < 2)
                head.append(chunk.left(2 - head.size()));
            total += chunk.size();
            QCoro::Task<> adding = writer.add(std::move(chunk));
            co_await adding;
            if (total % kProgressStep == 0)
                LoggerService::d(QStringLiteral("EPG: Downloaded ") +
                                 QString::number(double(total) / (1024 * 1024), 'f', 1) +
                                 QStringLiteral(" MB..."));
        }
        QCoro::Task<> finishing = writer.finish();
        co_await finishing;
        if (reply->error() != QNetworkReply::NoError)
            throw AppError(reply->errorString());
        LoggerService::d(QStringLiteral("EPG: Download completed, size: ") + QString::number(total) +
                         QStringLiteral(" bytes"));

        bool gzip = false;
        if (head.size() >= 2 && quint8(head[0]) == 0x1F && quint8(head[1]) == 0x8B) {
            LoggerService::d(QStringLiteral("EPG: Detected gzip format from magic bytes"));
            gzip = true;
        } else {
            const QString type =
                headerValue(response.headers, QLatin1String("content-type")).value_or(QString()).toLower();
            if (type.contains(QLatin1String("gzip")) || type.contains(QLatin1String("x-gzip"))) {
                LoggerService::d(QStringLiteral("EPG: Detected gzip format from Content-Type"));
                gzip = true;
            }
        }

        const QString path = directory + u'/' + _generateEPGCacheFileName(requestUrl, gzip);
        // Off the interface thread: removing the previous download of a large
        // guide frees hundreds of MB of file blocks and cached pages.
        const QFuture<QString> moving = runInBackground([temporary, path] {
            if (QFile::exists(path) && !QFile::remove(path))
                return QStringLiteral("Cannot replace ") + path;
            if (!QFile::rename(temporary, path))
                return QStringLiteral("Cannot move the download to ") + path;
            return QString();
        });
        const QString moveError = co_await moving;
        if (!moveError.isEmpty())
            throw AppError(moveError);
        temporary.clear();
        LoggerService::i(QStringLiteral("EPG: Cached to ") + path + QStringLiteral(" (") +
                         QString::number(total) + QStringLiteral(" bytes, ") +
                         (gzip ? QStringLiteral("gzipped") : QStringLiteral("plain")) + u')');
        co_return path;
    } catch (const std::exception& error) {
        // A partial download is of no use; left behind, hundreds of MB would pile up.
        if (!temporary.isEmpty())
            QFile::remove(temporary);
        LoggerService::e(QStringLiteral("EPG: Error downloading EPG - ") + describe(error));
        throw downloadFailure(describe(error));
    }
}
