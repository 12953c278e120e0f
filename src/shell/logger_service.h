#pragma once

#include <QString>
#include <optional>

// The one logging facility. Lines go to the console and to
// "quorvel_player.log" in the logs directory; debug lines are dropped.
//
// Only the thread that called initialize() (the UI thread) writes through the
// logger. Calls made before initialize(), and calls from any other thread,
// take the plain console fallback ("[INFO] " + message, ...), which never
// touches the logger's state.
class LoggerService {
public:
    enum class Level { Debug, Info, Warning, Error };

    LoggerService() = delete;

    static void initialize();

    static void d(const QString& message);
    static void i(const QString& message);
    static void w(const QString& message);
    static void e(const QString& message, const std::optional<QString>& error = std::nullopt);

    // One formatted line (without the line break) for an event at the given
    // local time, in microseconds since the epoch.
    static QString formatLine(Level level, qint64 microsSinceEpoch, const QString& message,
                              const std::optional<QString>& error);

    // Closes the file and forgets the logger, so tests can initialise again.
    static void resetForTesting();

    static constexpr qint64 kRotateBytes = 10 * 1024 * 1024;
    static constexpr int kKeptCopies = 4;
};
