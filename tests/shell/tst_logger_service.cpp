#include "shell/logger_service.h"
#include "shell/path_service.h"
#include "support/captured_stdout.h"
#include "support/test_environment.h"

#include <QDateTime>
#include <QFile>
#include <QTest>
#include <QThread>

using Level = LoggerService::Level;

namespace {

QString logPath(const TestEnvironment& env, const QString& suffix = {}) {
    return env.appDirectory() + QStringLiteral("/logs/quorvel_player.log") + suffix;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content, qint64 size = -1) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    if (size >= 0)
        QVERIFY(f.resize(size));
}

} // namespace

class TestLoggerService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lineFormat_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("extraMicros");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("expected");

        const QString esc = QStringLiteral("\x1b");
        QTest::newRow("info, whole milliseconds")
            << int(Level::Info) << 0 << QString()
            << esc + "[38;5;12m[I]" + esc + "[0m TIME: 2026-03-04T05:06:07.089 hello";
        QTest::newRow("warning, microseconds shown")
            << int(Level::Warning) << 5 << QString()
            << esc + "[38;5;208m[W]" + esc + "[0m TIME: 2026-03-04T05:06:07.089005 hello";
        QTest::newRow("error with error text")
            << int(Level::Error) << 0 << QStringLiteral("disk full")
            << esc + "[38;5;196m[E]" + esc + "[0m TIME: 2026-03-04T05:06:07.089 hello  ERROR: disk full";
        QTest::newRow("debug label not coloured")
            << int(Level::Debug) << 0 << QString()
            << QStringLiteral("[D] TIME: 2026-03-04T05:06:07.089 hello");
    }

    void lineFormat() {
        QFETCH(int, level);
        QFETCH(int, extraMicros);
        QFETCH(QString, error);
        QFETCH(QString, expected);
        const QDateTime local(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::LocalTime);
        const qint64 micros = local.toMSecsSinceEpoch() * 1000 + extraMicros;
        QCOMPARE(LoggerService::formatLine(Level(level), micros, QStringLiteral("hello"),
                                           error.isNull() ? std::nullopt : std::optional<QString>(error)),
                 expected);
    }

    void rotationBoundary_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("rotated");
        QTest::newRow("one byte below 10 MiB") << qint64(10'485'759) << false;
        QTest::newRow("exactly 10 MiB") << qint64(10'485'760) << true;
    }

    void rotationBoundary() {
        QFETCH(qint64, size);
        QFETCH(bool, rotated);
        TestEnvironment env;
        PathService::getLogsDirectory();
        writeFile(logPath(env), "old", size);

        LoggerService::initialize();

        QCOMPARE(QFile::exists(logPath(env, ".1")), rotated);
        if (rotated)
            QCOMPARE(QFileInfo(logPath(env, ".1")).size(), size);
        QVERIFY(readAll(logPath(env)).contains("LoggerService initialized. Log directory: "));
    }

    void rotationShiftsFourCopies() {
        TestEnvironment env;
        PathService::getLogsDirectory();
        for (int n = 1; n <= 4; ++n)
            writeFile(logPath(env, u'.' + QString::number(n)), "copy" + QByteArray::number(n));
        writeFile(logPath(env), "current", LoggerService::kRotateBytes);

        LoggerService::initialize();

        QCOMPARE(readAll(logPath(env, ".4")), QByteArray("copy3"));
        QCOMPARE(readAll(logPath(env, ".3")), QByteArray("copy2"));
        QCOMPARE(readAll(logPath(env, ".2")), QByteArray("copy1"));
        QVERIFY(readAll(logPath(env, ".1")).startsWith("current"));
        QVERIFY(!QFile::exists(logPath(env, ".5")));
    }

    void levelsReachTheFile() {
        TestEnvironment env;
        LoggerService::initialize();
        LoggerService::d(QStringLiteral("quiet debug"));
        LoggerService::i(QStringLiteral("an info line"));
        LoggerService::e(QStringLiteral("it broke"), QStringLiteral("because"));

        const QByteArray log = readAll(logPath(env));
        QVERIFY(!log.contains("quiet debug"));
        QVERIFY(log.contains("[I]\x1b[0m TIME: "));
        QVERIFY(log.contains(" an info line\n"));
        QVERIFY(log.contains(" it broke  ERROR: because\n"));
        QVERIFY(log.contains("Build mode: "));
    }

    void consoleFallbackBeforeInitialisationAndOnWorkers() {
        TestEnvironment env;
        CapturedStdout out;
        LoggerService::i(QStringLiteral("early"));
        LoggerService::e(QStringLiteral("early failure"), QStringLiteral("why"));

        LoggerService::initialize();
        QThread* worker = QThread::create([] { LoggerService::w(QStringLiteral("from a worker")); });
        worker->start();
        worker->wait();
        delete worker;

        const QByteArray console = out.text();
        out.restore();
        QVERIFY(console.contains("[INFO] early\n"));
        QVERIFY(console.contains("[ERROR] early failure | Error: why\n"));
        QVERIFY(console.contains("[WARN] from a worker\n"));
        QVERIFY(!readAll(logPath(env)).contains("from a worker"));
    }

    void unusableLogDirectoryFallsBackToConsole() {
        TestEnvironment env;
        PathService::getAppSupportDirectory();
        writeFile(env.appDirectory() + QStringLiteral("/logs"), "a file where the directory should be");

        CapturedStdout out;
        LoggerService::initialize();
        LoggerService::i(QStringLiteral("still logging"));
        const QByteArray console = out.text();
        out.restore();

        QVERIFY(console.contains("Failed to initialize file logging: "));
        QVERIFY(console.contains("[I]\x1b[0m TIME: "));
        QVERIFY(console.contains(" still logging\n"));
    }
};

QTEST_GUILESS_MAIN(TestLoggerService)
#include "tst_logger_service.moc"
