/*
 * Tests DecryptionWorkerService and WebClearKeyHandler, running each coroutine to completion with
 * QCoro::waitFor. The service is built with a request time-out and a callable that plays the
 * worker: it gets the message type and request map and returns the reply map. Most tests pass
 * echo, so a reply shows exactly what the service sent, such as its "keys" list or the bytes it
 * built from the page's numbers. The tests cover hex parsing, the rules initializeKeys applies,
 * byte lists from the page, request ids and pending requests, time-outs and disposal. With
 * generated media present, a default-built handler decrypts packaged segments end to end.
 */
#include "protection/clear_key_parser.h"
#include "protection/decryption_worker_service.h"
#include "protection/web_clear_key_handler.h"
#include "protection_media.h"
#include "shell/app_error.h"

#include <QCoro/QCoroTask>
#include <QMutex>
#include <QSemaphore>
#include <QTest>
#include <atomic>

using namespace ProtectionMedia;
using namespace std::chrono_literals;

namespace {

// The shape of every failing answer; tests compare whole maps, so a failure must carry exactly
// these two members.
QVariantMap failure(const QString& error) {
    return {{"success", false}, {"error", error}};
}

// Builds the map initializeKeys takes: "keys" holds one map per pair with "keyId" and "key", in
// the given order.
QVariantMap keysArgument(const QList<QPair<QString, QString>>& pairs) {
    QVariantList keys;
    for (const auto& [keyId, key] : pairs)
        keys.append(QVariantMap{{"keyId", keyId}, {"key", key}});
    return {{"keys", keys}};
}

// As the page sends bytes: a list of numbers.
QVariantList byteList(const QByteArray& bytes) {
    // Each byte goes through quint8 before becoming a double, so '\xff' gives 255 rather than -1.
    QVariantList list;
    list.reserve(bytes.size());
    for (char byte : bytes)
        list.append(double(quint8(byte)));
    return list;
}

// Answers at once with what the worker was given.
QVariantMap echo(DecryptionMessageType, const QVariantMap& data) {
    // Returning the request itself lets tests read the service's own "keys" and "data" members
    // from the reply.
    QVariantMap answer = data;
    answer.insert("success", true);
    return answer;
}

// Collects the console lines of every thread.
struct ConsoleLines {
    // The handler is a captureless lambda, as qInstallMessageHandler needs a plain function
    // pointer, so the lines and mutex are static; clearing them first drops lines from an earlier
    // test, and the mutex is there because any thread may log.
    ConsoleLines() {
        s_lines.clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& line) {
            QMutexLocker lock(&s_mutex);
            s_lines.append(line);
        });
    }
    // Restores the previous handler; because storage is static, two instances alive at once would
    // share and clear one list.
    ~ConsoleLines() { qInstallMessageHandler(m_previous); }
    QString text() const {
        QMutexLocker lock(&s_mutex);
        return s_lines.join(u'\n');
    }

    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

} // namespace

class TestDecryptionWorker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hexToBytes_data() {
        QTest::addColumn<QString>("text");
        // A null QByteArray marks rows that must throw, while QByteArray("") is an empty, non-null
        // result.
        QTest::addColumn<QByteArray>("bytes"); // null: throws
        QTest::newRow("plain") << "00ff10" << QByteArray::fromHex("00ff10");
        QTest::newRow("dashes, colons and spaces removed")
            << "00-ff:10 2\t0" << QByteArray::fromHex("00ff1020");
        // "abc" becomes "0abc", giving the bytes 0x0a and 0xbc.
        QTest::newRow("odd length gets a leading zero") << "abc" << QByteArray::fromHex("0abc");
        QTest::newRow("empty") << "" << QByteArray("");
        QTest::newRow("not hexadecimal") << "0g" << QByteArray();
        // The 'x' is neither a hex digit nor a removed separator, so "0x" prefixes are rejected.
        QTest::newRow("prefix") << "0x10" << QByteArray();
    }

    void hexToBytes() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        if (bytes.isNull()) {
            QVERIFY_THROWS_EXCEPTION(AppError, DecryptionWorkerService::hexToBytes(text));
            return;
        }
        QCOMPARE(DecryptionWorkerService::hexToBytes(text), bytes);
        // A round trip: bytesToHex must match QByteArray::toHex, which writes lower case.
        QCOMPARE(DecryptionWorkerService::bytesToHex(bytes), QString::fromLatin1(bytes.toHex()));
    }

    // What initializeKeys answers, which key ids it keeps and the key texts
    // the worker then receives.
    void initializeKeys_data() {
        QTest::addColumn<QVariantMap>("argument");
        QTest::addColumn<QVariantMap>("answer");
        // The key list the worker receives with the next init-segment request, read back from
        // echo's reply.
        QTest::addColumn<QVariantList>("sentKeys");
        const QString k16 = QStringLiteral("000102030405060708090a0b0c0d0e0f");
        const auto sent = [](const QList<QPair<QString, QString>>& pairs) {
            return keysArgument(pairs).value("keys").toList();
        };
        // Key ids are kept as written, even "1", while key texts are sent in lower case whatever
        // the input case.
        QTest::newRow("two keys in order")
            << keysArgument({{kVideoKeyId, kVideoKey}, {"1", kAudioKey.toUpper()}})
            << QVariantMap{{"success", true}, {"keyCount", 2}}
            << sent({{kVideoKeyId, kVideoKey}, {"1", kAudioKey}});
        QTest::newRow("dashes and colons between digits")
            << keysArgument({{"k", "00-01-02-03-04-05-06-07:08:09:0a:0b:0c:0d:0e:0f"}})
            << QVariantMap{{"success", true}, {"keyCount", 1}} << sent({{"k", k16}});
        // A repeated id keeps the place of its first entry but the key of its last: "k" comes
        // first with k16, then "j".
        QTest::newRow("a repeated key id keeps the last key")
            << keysArgument({{"k", kVideoKey}, {"j", kVideoKey}, {"k", k16}})
            << QVariantMap{{"success", true}, {"keyCount", 2}} << sent({{"k", k16}, {"j", kVideoKey}});
        // k16.left(30) is 30 hex digits, 15 bytes, and gets "00" appended to make 16.
        QTest::newRow("15 bytes padded with a zero byte")
            << keysArgument({{"k", k16.left(30)}}) << QVariantMap{{"success", true}, {"keyCount", 1}}
            << sent({{"k", k16.left(30) + "00"}});
        // 34 hex digits are 17 bytes; only the first 16 are kept.
        QTest::newRow("17 bytes cut")
            << keysArgument({{"k", k16 + "ff"}}) << QVariantMap{{"success", true}, {"keyCount", 1}}
            << sent({{"k", k16}});
        QTest::newRow("no keys") << keysArgument({}) << QVariantMap{{"success", true}, {"keyCount", 0}}
                                 << QVariantList();
        // One bad key fails the whole call and leaves no keys at all: "old" is already gone and
        // the valid "k" is not kept.
        QTest::newRow("not hexadecimal") << keysArgument({{"k", k16}, {"j", "xyz"}})
                                         << failure("Key is not hexadecimal") << QVariantList();
        // Without a "keys" list nothing is replaced, so the "old" key loaded first is still sent.
        QTest::newRow("keys missing: earlier keys stay")
            << QVariantMap() << failure("\"keys\" is not a list") << sent({{"old", kVideoKey}});
        QTest::newRow("entry not a map") << QVariantMap{{"keys", QVariantList{"k"}}}
                                         << failure("Key entry is not a map") << QVariantList();
        QTest::newRow("entry without a key id")
            << QVariantMap{{"keys", QVariantList{QVariantMap{{"key", k16}}}}}
            << failure("Key entry without text \"keyId\"") << QVariantList();
    }

    void initializeKeys() {
        QFETCH(QVariantMap, argument);
        QFETCH(QVariantMap, answer);
        QFETCH(QVariantList, sentKeys);
        // kRequestTimeout is the default time-out; echo answers synchronously, so no test here
        // waits for it.
        DecryptionWorkerService service(DecryptionWorkerService::kRequestTimeout, echo);
        // Earlier keys are replaced as soon as there is a key list, even a bad one.
        QVERIFY(
            QCoro::waitFor(service.initializeKeys(keysArgument({{"old", kVideoKey}})))["success"].toBool());
        QCOMPARE(QCoro::waitFor(service.initializeKeys(argument)), answer);
        // An init segment is sent whatever keys are loaded, so its echoed "keys" show the state
        // initializeKeys left.
        const QVariantMap reply = QCoro::waitFor(service.processInitSegment({{"data", QByteArray("i")}}));
        QCOMPARE(reply.value("keys").toList(), sentKeys);
    }

    void keyOfOtherLengthWarns() {
        DecryptionWorkerService service(DecryptionWorkerService::kRequestTimeout, echo);
        // ignoreMessage hides these lines and fails the test if either is not logged; the warning
        // names the key id, and the added line reports 15 bytes, the length before padding.
        QTest::ignoreMessage(QtDebugMsg,
                             "[DecryptionWorker] Warning: Key short is not 16 bytes, padding/truncating");
        QTest::ignoreMessage(QtDebugMsg, "[DecryptionWorker] Added key: short (15 bytes)");
        QCoro::waitFor(service.initializeKeys(keysArgument({{"short", kVideoKey.left(30)}})));
    }

    // A media segment without keys fails before reaching the worker and uses no request id; an
    // init segment is still sent with an empty key list and takes id 0.
    void segmentRequestsWithoutKeys() {
        DecryptionWorkerService service(DecryptionWorkerService::kRequestTimeout, echo);
        const QVariantMap media = QCoro::waitFor(
            service.processMediaSegment({{"initData", QByteArray("i")}, {"segmentData", QByteArray("s")}}));
        QCOMPARE(media, failure("No decryption keys available"));
        QCOMPARE(service.nextRequestId(), 0);
        const QVariantMap init = QCoro::waitFor(service.processInitSegment({{"data", QByteArray("i")}}));
        QCOMPARE(init.value("keys").toList(), QVariantList());
        QCOMPARE(service.nextRequestId(), 1);
    }

    void segmentBytesFromThePage_data() {
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<QVariantMap>("answer");
        QTest::newRow("list of numbers")
            << QVariant(byteList(QByteArray("\x00\x7f\xff", 3)))
            << QVariantMap{{"success", true}, {"data", QByteArray("\x00\x7f\xff", 3)}};
        // Integer variants of different types are accepted as long as each value lies in 0..255.
        QTest::newRow("integers") << QVariant(QVariantList{0, 255u, qint64(16)})
                                  << QVariantMap{{"success", true}, {"data", QByteArray("\x00\xff\x10", 3)}};
        // The error names the index of the first value that is not a byte, here 256 at index 1.
        QTest::newRow("above a byte") << QVariant(QVariantList{1, 256})
                                      << failure("\"data\" holds a value that is not a byte at index 1");
        QTest::newRow("fraction") << QVariant(QVariantList{0.5})
                                  << failure("\"data\" holds a value that is not a byte at index 0");
        QTest::newRow("text") << QVariant(QVariantList{"1"})
                              << failure("\"data\" holds a value that is not a byte at index 0");
        QTest::newRow("missing") << QVariant() << failure("\"data\" is not a list of byte values");
    }

    void segmentBytesFromThePage() {
        QFETCH(QVariant, data);
        QFETCH(QVariantMap, answer);
        DecryptionWorkerService service(DecryptionWorkerService::kRequestTimeout,
                                        [](DecryptionMessageType, const QVariantMap& request) {
                                            return QVariantMap{{"success", true}, {"data", request["data"]}};
                                        });
        // This worker returns the request's "data", so the answer holds the bytes the service
        // built from the page's list.
        QCOMPARE(QCoro::waitFor(service.processInitSegment({{"data", data}})), answer);
    }

    void concurrentRequestsGetTheirOwnReplies() {
        DecryptionWorkerService service(DecryptionWorkerService::kRequestTimeout, echo);
        // Both requests are registered before either is awaited, and the second is awaited first,
        // so replies must be matched by request id, not by arrival order.
        QCoro::Task<QVariantMap> first = service.processInitSegment({{"data", QByteArray("first")}});
        QCoro::Task<QVariantMap> second = service.processInitSegment({{"data", QByteArray("second")}});
        QCOMPARE(service.pendingRequestCount(), 2);
        QCOMPARE(QCoro::waitFor(second).value("data").toByteArray(), QByteArray("second"));
        QCOMPARE(QCoro::waitFor(first).value("data").toByteArray(), QByteArray("first"));
        QCOMPARE(service.nextRequestId(), 2);
        QCOMPARE(service.pendingRequestCount(), 0);
    }

    // The worker holds the first request past its time-out; its late reply
    // must not answer the next request.
    void timedOutRequestDropsItsLateReply() {
        // The semaphore starts at zero, so the worker's first call blocks in acquire until
        // release; shared pointers keep gate and counter alive for the copied lambda.
        auto gate = std::make_shared<QSemaphore>();
        auto calls = std::make_shared<std::atomic<int>>(0);
        // A two-second time-out keeps the test short compared with kRequestTimeout.
        DecryptionWorkerService service(2s,
                                        [gate, calls](DecryptionMessageType type, const QVariantMap& data) {
                                            if ((*calls)++ == 0)
                                                gate->acquire();
                                            return echo(type, data);
                                        });
        const QVariantMap first = QCoro::waitFor(service.processInitSegment({{"data", QByteArray("first")}}));
        QCOMPARE(first, failure("Decryption request timed out"));
        // A request that times out is removed from the pending ones, so its id no longer waits for
        // a reply.
        QCOMPARE(service.pendingRequestCount(), 0);
        // Releasing the gate lets the first call return its late reply for id 0; the second
        // request, id 1, must still get its own "second" data, and the worker runs once per
        // request.
        gate->release();
        const QVariantMap second =
            QCoro::waitFor(service.processInitSegment({{"data", QByteArray("second")}}));
        QCOMPARE(second.value("data").toByteArray(), QByteArray("second"));
        QCOMPARE(service.nextRequestId(), 2);
        QCOMPARE(calls->load(), 2);
    }

    void disposingFailsOutstandingRequests() {
        auto gate = std::make_shared<QSemaphore>();
        // The worker blocks until released, so the request is still outstanding when the handler,
        // which owns the service, is destroyed.
        auto service = std::make_unique<DecryptionWorkerService>(
            DecryptionWorkerService::kRequestTimeout,
            [gate](DecryptionMessageType type, const QVariantMap& data) {
                gate->acquire();
                return echo(type, data);
            });
        auto handler = std::make_unique<WebClearKeyHandler>(std::move(service));
        QCoro::Task<QVariantMap> pending = handler->processInitSegment({{"data", QByteArray("x")}});
        gate->release();
        handler.reset();
        // Destroying the handler must finish the outstanding task with the disposal failure rather
        // than the worker's echo.
        QCOMPARE(QCoro::waitFor(pending), failure("Decryption worker disposed"));
    }

    // The web view's path end to end on packaged media: keys from a JSON key
    // set, segments as lists of byte values, the real library in the worker.
    void handlerDecryptsPackagedMedia_data() {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("stream");
        // Four rows: video and audio for each of the two schemes.
        for (const char* scheme : {"cenc", "cbcs"}) {
            QTest::addRow("%s video", scheme) << scheme << "v";
            QTest::addRow("%s audio", scheme) << scheme << "a";
        }
    }

    void handlerDecryptsPackagedMedia() {
        PROTECTION_MEDIA_REQUIRED();
        QFETCH(QString, scheme);
        QFETCH(QString, stream);
        // Segment 2 of the protected stream; the expected result is segment 2 of the same stream
        // in the clear media.
        const QByteArray init = read(scheme + u'/' + stream + "_init.mp4");
        const QByteArray segment = read(scheme + u'/' + stream + "_2.m4s");
        // Installed before the handler is built, so lines that any thread logs are captured.
        ConsoleLines console;
        WebClearKeyHandler handler;

        // One key set holds both pairs, so the same handler has keys for video and audio; the
        // parsed hex pairs are renamed to the "keyId" and "key" entries initializeKeys takes.
        const auto pairs = ClearKeyParser::parseClearKey(
            R"({"keys":[{"kty":"oct","kid":"ABEiM0RVZneImaq7zN3u_w","k":"ASNFZ4mrze8BI0VniavN7w"},)"
            R"({"kty":"oct","kid":"_-7dzLuqmYh3ZlVEMyIRAA","k":"_ty6mHZUMhD-3LqYdlQyEA"}]})");
        QVERIFY(pairs && pairs->size() == 2);
        QVariantList keys;
        for (const auto& pair : *pairs)
            keys.append(QVariantMap{{"keyId", pair["kid"]}, {"key", pair["key"]}});
        QCOMPARE(QCoro::waitFor(handler.initializeKeys({{"keys", keys}})),
                 (QVariantMap{{"success", true}, {"keyCount", 2}}));

        const QVariantMap decryptedInit =
            QCoro::waitFor(handler.processInitSegment({{"data", byteList(init)}}));
        QVERIFY2(decryptedInit.value("success").toBool(),
                 qPrintable(decryptedInit.value("error").toString()));
        // A decrypted init segment must hold none of the box types only protected segments carry.
        QVERIFY(!initHasProtectionBoxes(decryptedInit.value("data").toByteArray()));

        const QVariantMap media = QCoro::waitFor(
            handler.processMediaSegment({{"initData", byteList(init)}, {"segmentData", byteList(segment)}}));
        QVERIFY2(media.value("success").toBool(), qPrintable(media.value("error").toString()));
        // The decrypted media segment must be byte for byte the clear packaging of the same
        // segment.
        QVERIFY(media.value("data").toByteArray() == read("clear/" + stream + "_2.m4s"));

        const QString lines = console.text();
        QVERIFY2(lines.contains("[DecryptionWorker] Added key: " + kAudioKeyId + " (16 bytes)"),
                 qPrintable(lines));
        QVERIFY(lines.contains("[DecryptionWorker] Media segment processed in "));
        // Keys must never be logged, in either case; key ids may be.
        for (const QString& key : {kVideoKey, kAudioKey})
            QVERIFY(!lines.contains(key, Qt::CaseInsensitive));
    }

    void handlerAnswersFailures_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantMap>("argument");
        QTest::addColumn<QString>("error");
        // The init row reads media, so it is only added when media exists, or read would fail the
        // data slot itself.
        if (!directory().isEmpty()) {
            QTest::newRow("init segment without keys")
                << "processInitSegment" << QVariantMap{{"data", byteList(read("cenc/v_init.mp4"))}}
                << "Decryption process failed";
        }
        // A media segment without keys fails before reaching the worker, so this row needs no real
        // bytes.
        QTest::newRow("media segment without keys")
            << "processMediaSegment"
            << QVariantMap{{"initData", QVariantList{}}, {"segmentData", QVariantList{}}}
            << "No decryption keys available";
        QTest::newRow("init segment without data")
            << "processInitSegment" << QVariantMap{} << "\"data\" is not a list of byte values";
        QTest::newRow("keys not hexadecimal")
            << "initializeKeys" << keysArgument({{"k", "not hex"}}) << "Key is not hexadecimal";
    }

    void handlerAnswersFailures() {
        QFETCH(QString, method);
        QFETCH(QVariantMap, argument);
        QFETCH(QString, error);
        // A default-built handler, unlike the service tests, uses no echo worker, so real failures
        // come back.
        WebClearKeyHandler handler;
        const QVariantMap answer =
            QCoro::waitFor(method == u"initializeKeys"       ? handler.initializeKeys(argument)
                           : method == u"processInitSegment" ? handler.processInitSegment(argument)
                                                             : handler.processMediaSegment(argument));
        QCOMPARE(answer, failure(error));
    }
};

QTEST_GUILESS_MAIN(TestDecryptionWorker)
#include "tst_decryption_worker.moc"
