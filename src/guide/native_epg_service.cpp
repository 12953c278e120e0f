#include "native_epg_service.h"

#include "bridge/epg_bridge.h"
#include "bridge/wire_reader.h"
#include "playlist/background_task.h"
#include "shell/app_error.h"
#include "shell/logger_service.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFileInfo>
#include <QSet>

namespace {

// The widest instant a guide time may name, in milliseconds either side of the epoch.
constexpr qint64 kMaxEpochMs = 8'640'000'000'000'000;

// The library ignores the day count and returns every programme of the
// requested channels; the boundary still carries it.
constexpr int32_t kDays = 7;

qint64 toEpochMs(qint64 seconds) {
    if (seconds > kMaxEpochMs / 1000 || seconds < -kMaxEpochMs / 1000)
        throw AppError(QStringLiteral("Programme time out of range: ") + QString::number(seconds) +
                       QStringLiteral(" s since the epoch"));
    return seconds * 1000;
}

QString describe(const std::exception& error) {
    if (const auto* app = dynamic_cast<const AppError*>(&error))
        return app->message();
    return QString::fromLocal8Bit(error.what());
}

} // namespace

QString NativeEpgService::libraryFileName() {
#if defined(Q_OS_WIN)
    return QStringLiteral("epg_parser_native.dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("libepg_parser_native.dylib");
#else
    return QStringLiteral("libepg_parser_native.so");
#endif
}

bool NativeEpgService::initialized() {
    return bridge::EpgBridge::isInitialized();
}

QCoro::Task<> NativeEpgService::initialize() {
    if (bridge::EpgBridge::isInitialized())
        co_return;
    try {
        const QString path = QCoreApplication::applicationDirPath() + u'/' + libraryFileName();
        QString library;
        if (QFileInfo::exists(path)) {
            LoggerService::i(QStringLiteral("Native EPG: Loading library from ") + path);
            library = path;
        } else {
            LoggerService::d(
                QStringLiteral("Native EPG: Library not found in executable dir, using default path"));
            library = QStringLiteral("epg_parser_native");
        }
        bridge::EpgBridge::initialize(library);
        LoggerService::i(QStringLiteral("Native EPG Service initialized successfully"));
    } catch (const std::exception& error) {
        LoggerService::e(QStringLiteral("Failed to initialize Native EPG Service: ") + describe(error));
        // C++ errors carry no trace of their own: name the failing operation.
        LoggerService::e(QStringLiteral("Stack trace: at NativeEpgService::initialize"));
        throw;
    }
}

QCoro::Task<QList<EPGChannel>> NativeEpgService::parseChannelsOnly(QString filePath) {
    try {
        co_await initialize();
        LoggerService::d(QStringLiteral("Native EPG: Parsing channels only from ") + filePath);
        const QList<bridge::EpgChannel> found = co_await bridge::EpgBridge::parseEpgChannelsOnly(filePath);
        QList<EPGChannel> channels;
        channels.reserve(found.size());
        for (const bridge::EpgChannel& c : found)
            channels.append({c.id, c.displayName});
        LoggerService::i(QStringLiteral("Native EPG: Parsed ") + QString::number(channels.size()) +
                         QStringLiteral(" channels successfully"));
        co_return channels;
    } catch (const std::exception& error) {
        LoggerService::e(QStringLiteral("Native EPG: Failed to parse channels - ") + describe(error));
        throw;
    }
}

QCoro::Task<QList<EPGProgram>> NativeEpgService::parseEPGForChannels(QString filePath,
                                                                     QStringList channelIds) {
    try {
        co_await initialize();
        LoggerService::d(QStringLiteral("Native EPG: Parsing ") + QString::number(channelIds.size()) +
                         QStringLiteral(" channels from ") + filePath);
        const QByteArray reply =
            co_await bridge::EpgBridge::parseEpgForChannelsReply(filePath, channelIds, kDays);
        // Converted one record at a time (a large guide never exists twice in
        // memory) on a pool thread: local-time conversion of a week's guide
        // takes far longer than a frame.
        auto converting = runInBackground([reply] {
            bridge::WireReader reader(QByteArrayView(reply).sliced(1));
            const int32_t count = reader.readCount(bridge::WireReader::kMinProgrammeBytes);
            QList<EPGProgram> converted;
            converted.reserve(count);
            // A week's guide repeats its channel ids and most titles hundreds
            // of times: each distinct text is kept once.
            QSet<QString> texts;
            const auto shared = [&texts](QString& text) {
                const auto it = texts.constFind(text);
                if (it != texts.constEnd())
                    text = *it;
                else
                    texts.insert(text);
            };
            for (int32_t i = 0; i < count; ++i) {
                QString channelId = reader.readText();
                shared(channelId);
                QString title = reader.readText();
                shared(title);
                const qint64 startMs = toEpochMs(reader.readInt64());
                const qint64 stopMs = toEpochMs(reader.readInt64());
                // The description stays in the reply (the reply then lives as
                // long as the guide): decoded, the descriptions alone would
                // outweigh it.
                EPGProgram::Utf8Slice description;
                if (reader.readBool()) {
                    const QByteArrayView bytes = reader.readUtf8();
                    description = {reply, bytes.data() - reply.constData(), bytes.size()};
                }
                reader.readOptionalText(); // extra1 and extra2 are not kept
                reader.readOptionalText();
                converted.append(EPGProgram::fromEpochMilliseconds(std::move(channelId), std::move(title),
                                                                   startMs, stopMs, std::move(description)));
            }
            return converted;
        });
        const QList<EPGProgram> programmes = co_await converting;
        LoggerService::i(QStringLiteral("Native EPG: Parsed ") + QString::number(programmes.size()) +
                         QStringLiteral(" programmes for ") + QString::number(channelIds.size()) +
                         QStringLiteral(" channels"));
        co_return programmes;
    } catch (const std::exception& error) {
        LoggerService::e(QStringLiteral("Native EPG: Failed to parse programmes - ") + describe(error));
        throw;
    }
}

EPGProgram NativeEpgService::_convertToEPGProgram(const bridge::EpgProgramme& programme) {
    return EPGProgram::fromEpochMilliseconds(programme.channelId, programme.title,
                                             toEpochMs(programme.startSeconds),
                                             toEpochMs(programme.stopSeconds), programme.description);
}
