/*
 * Writes log lines to the console and to a rotated file. initialize rotates an oversized file,
 * opens the file for appending and records the calling thread as owner. After that, calls from the
 * owner thread are filtered by the minimum level, formatted with a time and a colour label and
 * written to both outputs. Calls from other threads, or before initialize, go to the console only
 * with a short prefix and no level filter. Each message and error text passes through
 * LogRedaction::text first.
 */
#include "logger_service.h"

#include "log_redaction.h"
#include "path_service.h"

#include <QDateTime>
#include <QFile>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

const QString kFileName = QStringLiteral("quorvel_player.log");
constexpr auto kMinimumLevel = LoggerService::Level::Info;

struct Logger {
    std::unique_ptr<QFile> file; // null: console only
};

// Written only by the thread that owns the logger; other threads only compare
// the owner, which is atomic.
std::unique_ptr<Logger> g_logger;
std::atomic<QThread*> g_owner{nullptr};

void writeConsole(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    // One fwrite per line keeps lines from different threads whole.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void consoleFallback(LoggerService::Level level, const QString& message,
                     const std::optional<QString>& error) {
    // Indexed by int(level), one prefix for each level from Debug to Error.
    static const char* const prefixes[] = {"[DEBUG] ", "[INFO] ", "[WARN] ", "[ERROR] "};
    QString line = QString::fromLatin1(prefixes[int(level)]) + message;
    if (error)
        line += QStringLiteral(" | Error: ") + *error;
    writeConsole(line);
}

qint64 nowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void log(LoggerService::Level level, const QString& plainMessage, const std::optional<QString>& plainError) {
    // Playlist and stream addresses often carry the account: no line holds it.
    const QString message = LogRedaction::text(plainMessage);
    const std::optional<QString> error =
        plainError ? std::optional<QString>(LogRedaction::text(*plainError)) : std::nullopt;
    // Off the owner thread, or when no logger exists, the line skips both the level filter and the
    // file, so even Debug reaches the console.
    if (g_owner.load(std::memory_order_acquire) != QThread::currentThread() || !g_logger) {
        consoleFallback(level, message, error);
        return;
    }
    // Debug lines from the owner thread are dropped, because the minimum is Info.
    if (level < kMinimumLevel)
        return;
    const QString line = LoggerService::formatLine(level, nowMicros(), message, error);
    writeConsole(line);
    if (QFile* file = g_logger->file.get()) {
        file->write(line.toUtf8() + '\n'); // write errors are ignored by design
        // Flushed after each line, so the file holds every line written so far.
        file->flush();
    }
}

QString rotatedName(const QString& dir, int n) {
    return dir + u'/' + kFileName + u'.' + QString::number(n);
}

// Acts only when the current file is at least kRotateBytes. Copies shift from the highest number
// down so that no rename overwrites a file, and the copy at kKeptCopies is deleted first. If
// kKeptCopies were 3: .3 is deleted, .2 becomes .3, .1 becomes .2, and the log becomes .1. A
// failure throws and leaves the earlier renames in place.
void rotate(const QString& dir) {
    const QString current = dir + u'/' + kFileName;
    QFile file(current);
    if (!file.exists() || file.size() < LoggerService::kRotateBytes)
        return;
    for (int n = LoggerService::kKeptCopies; n >= 1; --n) {
        const QString name = rotatedName(dir, n);
        if (!QFile::exists(name))
            continue;
        if (n == LoggerService::kKeptCopies) {
            if (!QFile::remove(name))
                throw std::runtime_error("cannot delete " + name.toStdString());
        } else if (!QFile::rename(name, rotatedName(dir, n + 1))) {
            throw std::runtime_error("cannot rename " + name.toStdString());
        }
    }
    if (!QFile::rename(current, rotatedName(dir, 1)))
        throw std::runtime_error("cannot rename " + current.toStdString());
}

} // namespace

// A rotation error is only reported on the console, and logging goes on with the existing file. A
// missing directory or a file that cannot be opened leaves a console-only logger. The logger is
// stored before the owner is published with release order, so the failure message sent through e()
// already takes the owner path.
void LoggerService::initialize() {
    auto logger = std::make_unique<Logger>();
    QString failure;
    QString directory;
    try {
        directory = PathService::getLogsDirectory();
        try {
            rotate(directory);
        } catch (const std::exception& ex) {
            writeConsole(QStringLiteral("Log rotation error during initialization: ") +
                         QString::fromUtf8(ex.what()));
        }
        auto file = std::make_unique<QFile>(directory + u'/' + kFileName);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            failure = QStringLiteral("Cannot open ") + file->fileName() + QStringLiteral(": ") +
                      file->errorString();
        else
            logger->file = std::move(file);
    } catch (const std::exception& ex) {
        failure = QString::fromUtf8(ex.what());
    }

    g_logger = std::move(logger);
    g_owner.store(QThread::currentThread(), std::memory_order_release);

    if (!failure.isEmpty()) {
        e(QStringLiteral("Failed to initialize file logging: ") + failure);
        return;
    }
    i(QStringLiteral("LoggerService initialized. Log directory: ") + directory);
#ifdef NDEBUG
    i(QStringLiteral("Build mode: RELEASE, Min level: info"));
#else
    i(QStringLiteral("Build mode: DEBUG, Min level: info"));
#endif
}

// Clears the owner before the logger, so that later calls take the console path.
void LoggerService::resetForTesting() {
    g_owner.store(nullptr, std::memory_order_release);
    g_logger.reset();
}

void LoggerService::d(const QString& message) {
    log(Level::Debug, message, std::nullopt);
}
void LoggerService::i(const QString& message) {
    log(Level::Info, message, std::nullopt);
}
void LoggerService::w(const QString& message) {
    log(Level::Warning, message, std::nullopt);
}
void LoggerService::e(const QString& message, const std::optional<QString>& error) {
    log(Level::Error, message, error);
}

// Debug labels carry no colour, while other levels are wrapped in a 256-colour terminal escape and
// a reset. The stamp is local time to the millisecond, followed by three more microsecond digits
// unless they are zero.
QString LoggerService::formatLine(Level level, qint64 microsSinceEpoch, const QString& message,
                                  const std::optional<QString>& error) {
    static const char* const labels[] = {"[D]", "[I]", "[W]", "[E]"};
    static const int colours[] = {0, 12, 208, 196};

    QString line;
    const QString label = QString::fromLatin1(labels[int(level)]);
    if (level == Level::Debug)
        line = label;
    else
        line = QStringLiteral("\x1b[38;5;%1m").arg(colours[int(level)]) + label + QStringLiteral("\x1b[0m");

    // Rounds down even for negative input, so micros stays in 0..999 before 1970. Example: -1500
    // µs gives millis -2 and micros 500.
    const qint64 millis = microsSinceEpoch >= 0 ? microsSinceEpoch / 1000 : (microsSinceEpoch - 999) / 1000;
    const int micros = int(microsSinceEpoch - millis * 1000);
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
    QString stamp = time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Example: 1234567 µs ends in 01.234567, while exactly 1234000 µs ends in 01.234.
    if (micros != 0)
        stamp += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));

    line += QStringLiteral(" TIME: ") + stamp + u' ' + message;
    if (error)
        line += QStringLiteral("  ERROR: ") + *error;
    return line;
}
