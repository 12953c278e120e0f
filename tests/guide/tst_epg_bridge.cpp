/*
 * Drives EpgBridge against a library built with scripted replies and against one built with a
 * stale interface hash. The early slots check that calls fail before initialisation and that a
 * stale or missing library is refused. Later slots share the one initialised state and cover
 * arguments echoed after a success kind byte, replies scripted through function 99, a refused
 * negative function and sixteen overlapping calls.
 */
#include "guide/bridge/epg_bridge.h"
#include "guide/bridge/wire_reader.h"
#include "playlist/blocking_wait.h"
#include "shell/app_error.h"

#include <QCoroTask>
#include <QTest>
#include <QThread>

using bridge::EpgBridge;

namespace {

// Waits for the task synchronously and returns its AppError message. A task that succeeds yields
// "<no error>", so a comparison still fails with a readable value; other exception types escape.
template <typename T>
QString errorOf(QCoro::Task<T> task) {
    try {
        blockingWait(std::move(task));
    } catch (const AppError& error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

// Runs in declaration order: the bridge can be initialised once per process.
class TestEpgBridge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void callsBeforeInitialisationFail() {
        QCOMPARE(errorOf(EpgBridge::parseEpgChannelsOnly(QStringLiteral("/x"))),
                 QStringLiteral("The native EPG bridge is not initialized"));
    }

    // The refusal must leave the bridge uninitialised, or initialisesOnce could not initialise it.
    void staleLibraryIsRefused() {
        try {
            EpgBridge::initialize(QStringLiteral(FAKE_STALE_LIBRARY));
            QFAIL("no error");
        } catch (const AppError& error) {
            QVERIFY2(error.message().contains("out of sync"), qPrintable(error.message()));
        }
        QVERIFY(!EpgBridge::isInitialized());
        QVERIFY_THROWS_EXCEPTION(AppError, EpgBridge::initialize(QStringLiteral("/nonexistent/libnone.so")));
    }

    void initialisesOnce() {
        EpgBridge::initialize(QStringLiteral(FAKE_LIBRARY));
        QVERIFY(EpgBridge::isInitialized());
        QVERIFY_THROWS_EXCEPTION(AppError, EpgBridge::initialize(QStringLiteral(FAKE_LIBRARY)));
    }

    // Functions other than 99 echo their argument bytes after a 0 kind byte. Everything after the
    // leading 00 is therefore what the bridge wrote for the path, the empty list and 7, in that
    // order.
    void functionTwoArgumentsAsSent() {
        const QByteArray reply =
            blockingWait(EpgBridge::parseEpgForChannelsReply(QStringLiteral("/g.xml"), {}, 7));
        QCOMPARE(reply, QByteArray::fromHex("00"
                                            "060000002f672e786d6c"
                                            "00000000"
                                            "07000000"));
    }

    void scriptedReplies_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("failed") << QByteArray::fromHex("010400000062616421") << "bad!";
        QTest::newRow("unexpected") << QByteArray::fromHex("03020000006f6f") << "oo";
        QTest::newRow("unknown kind") << QByteArray::fromHex("04") << "Unsupported message (action=4)";
    }
    void scriptedReplies() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        bridge::WireWriter w = EpgBridge::argumentWriter();
        // Function 99 reads a 4-byte count and replies with that many bytes, so each row's bytes
        // become the whole reply, kind byte first.
        w.writeByteList(reply);
        QCOMPARE(errorOf(EpgBridge::call(99, std::move(w))), error);
    }

    void refusedCallFails() {
        // For a negative function the library frees the buffer and returns
        // EPG_NATIVE_DISPATCH_NO_RESOURCES.
        QVERIFY(errorOf(EpgBridge::call(-1, EpgBridge::argumentWriter())).contains("refused the call"));
    }

    // Each overlapping call gets its own answer, on the caller's thread.
    void overlappingCallsEachGetTheirReply() {
        constexpr int kCalls = 16;
        QList<QByteArray> replies(kCalls);
        QList<bool> sameThread(kCalls, false);
        std::vector<QCoro::Task<>> calls;
        for (int i = 0; i < kCalls; ++i) {
            // The coroutine captures nothing and takes its path by value, so its frame owns every
            // argument. The pointers into replies and sameThread stay valid because neither list
            // is resized.
            calls.push_back([](QString path, QByteArray* reply, bool* sameThread) -> QCoro::Task<> {
                const QThread* caller = QThread::currentThread();
                bridge::WireWriter w = EpgBridge::argumentWriter();
                w.writeText(path);
                *reply = co_await EpgBridge::call(EpgBridge::kCrateApiParseEpgChannelsOnly, std::move(w));
                *sameThread = QThread::currentThread() == caller;
            }(QStringLiteral("/guide-%1.xml").arg(i), &replies[i], &sameThread[i]));
        }
        for (QCoro::Task<>& call : calls)
            blockingWait(std::move(call));
        for (int i = 0; i < kCalls; ++i) {
            QVERIFY(sameThread[i]);
            // sliced(1) skips the kind byte; each reply must carry its own path.
            QCOMPARE(bridge::WireReader(QByteArrayView(replies[i]).sliced(1)).readText(),
                     QStringLiteral("/guide-%1.xml").arg(i));
        }
    }
};

QTEST_GUILESS_MAIN(TestEpgBridge)
#include "tst_epg_bridge.moc"
