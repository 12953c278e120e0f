/*
 * Runs decryption on a DecryptionWorker that lives on its own QThread, and answers page calls with
 * result maps. Each public coroutine starts the thread on first use, checks and converts its
 * argument on the calling thread, adds the stored keys as hex text, and posts a numbered request
 * to the worker. Each request's promise waits in m_pendingRequests until one of three things takes
 * it out: the worker's responded signal through onResponse, the request's own timer, or the
 * destructor. Any later arrival finds nothing to complete. Thrown errors become failure maps, so
 * callers never see an exception.
 */
#include "decryption_worker_service.h"

#include "decryption_debug.h"
#include "decryption_result_maps.h"
#include "shell/app_error.h"

#include <QCoro/QCoroFuture>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <exception>

// After each co_await below only locals are used: the service may be gone by then.

namespace {

// Length every stored key is forced to by initializeKeys.
constexpr qsizetype kKeyBytes = 16;

QString errorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// A list of byte values from the page (or bytes from another host caller).
QByteArray bytesOf(const QVariantMap& argument, const QString& name) {
    // A QByteArray from a host caller is taken as it is; only lists are checked element by
    // element.
    const QVariant value = argument.value(name);
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    if (value.typeId() != QMetaType::QVariantList)
        throw AppError(QStringLiteral("\"%1\" is not a list of byte values").arg(name));
    const QVariantList list = value.toList();
    // Uninitialized is fine here: the loop either writes every index or throws.
    QByteArray bytes(list.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const double byte = list[i].toDouble();
        // Each value must be a whole number from 0 to 255. For example, 255 and 2.0 pass; 2.5
        // fails because int(2.5) gives 2; 256 and -1 fail the range check.
        if (!isNumber(list[i]) || byte < 0 || byte > 255 || byte != double(int(byte)))
            throw AppError(
                QStringLiteral("\"%1\" holds a value that is not a byte at index %2").arg(name).arg(i));
        bytes[i] = char(int(byte));
    }
    return bytes;
}

// Throws unless the field holds a string; a number under "key" is refused rather than converted.
QString textOf(const QVariantMap& entry, const QString& name) {
    const QVariant value = entry.value(name);
    if (value.typeId() != QMetaType::QString)
        throw AppError(QStringLiteral("Key entry without text \"%1\"").arg(name));
    return value.toString();
}

} // namespace

// Nothing starts here; the processor is only handed to the worker when initialize() creates it.
DecryptionWorkerService::DecryptionWorkerService(std::chrono::milliseconds requestTimeout,
                                                 DecryptionWorker::Processor processor, QObject* parent)
    : QObject(parent)
    , m_requestTimeout(requestTimeout)
    , m_processor(std::move(processor)) {}

// Pending promises are taken out and failed first, so their awaiting coroutines resume with an
// error rather than waiting for the timer.
DecryptionWorkerService::~DecryptionWorkerService() {
    const auto pending = std::exchange(m_pendingRequests, {});
    for (const Pending& promise : pending) {
        promise->setException(
            std::make_exception_ptr(AppError(QStringLiteral("Decryption worker disposed"))));
        promise->finish();
    }
    if (m_thread) {
        // The dispose message is queued behind any requests already posted, so the worker sees it
        // only after those. wait() then blocks until the thread has ended.
        QMetaObject::invokeMethod(
            m_worker.get(),
            [worker = m_worker.get()] {
                worker->handleRequest({0, DecryptionMessageType::dispose, {}});
            },
            Qt::QueuedConnection);
        m_thread->wait();
        // The worker is destroyed only once its thread has stopped, so no event of it can still be
        // running.
        m_worker.reset();
    }
}

void DecryptionWorkerService::initialize() {
    // Repeated calls are no-ops, which lets every operation call this before it does anything.
    if (m_isInitialized)
        return;
    qCDebug(lcDecryption).noquote() << "[DecryptionWorker] Initializing background worker...";
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("DecryptionWorker"));
    // The worker is made without a parent, since moveToThread refuses objects that have one.
    m_worker = std::make_unique<DecryptionWorker>(m_processor);
    m_worker->moveToThread(m_thread.get());
    connect(m_thread.get(), &QThread::started, m_worker.get(), &DecryptionWorker::announceStart);
    // Queued: replies are emitted on the worker thread, and onResponse must touch
    // m_pendingRequests only on the service's thread.
    connect(m_worker.get(), &DecryptionWorker::responded, this, &DecryptionWorkerService::onResponse,
            Qt::QueuedConnection);
    // Requests posted before the thread's event loop runs wait in its queue.
    m_thread->start();
    m_isInitialized = true;
    qCDebug(lcDecryption).noquote() << "[DecryptionWorker] Background worker initialized";
}

QCoro::Task<QVariantMap> DecryptionWorkerService::initializeKeys(QVariantMap argument) {
    try {
        initialize();
        const QVariant list = argument.value(QStringLiteral("keys"));
        if (list.typeId() != QMetaType::QVariantList)
            throw AppError(QStringLiteral("\"keys\" is not a list"));
        const QVariantList entries = list.toList();
        qCDebug(lcDecryption).noquote() << "[DecryptionWorker] Initializing" << entries.size() << "keys";
        // Replaced as a whole: a failed call leaves no keys rather than some.
        m_keys.clear();
        OrderedMap<QByteArray> keys;
        for (const QVariant& value : entries) {
            if (value.typeId() != QMetaType::QVariantMap)
                throw AppError(QStringLiteral("Key entry is not a map"));
            const QVariantMap entry = value.toMap();
            const QString keyId = textOf(entry, QStringLiteral("keyId"));
            // hexToBytes throws on any non-hex character; that aborts the whole call, and the
            // error message does not contain the key text.
            QByteArray key = hexToBytes(textOf(entry, QStringLiteral("key")));
            const qsizetype converted = key.size();
            if (converted != kKeyBytes) {
                qCDebug(lcDecryption).noquote()
                    << "[DecryptionWorker] Warning: Key" << keyId << "is not 16 bytes, padding/truncating";
                // Wrong lengths are made to fit rather than refused. A 15-byte key gains one zero
                // byte at the end; a 20-byte key keeps its first 16 bytes.
                key = key.left(kKeyBytes).leftJustified(kKeyBytes, '\0');
            }
            keys.insert(keyId, key);
            qCDebug(lcDecryption).noquote().nospace()
                << "[DecryptionWorker] Added key: " << keyId << " (" << converted << " bytes)";
        }
        // The new set is stored only after every entry has parsed, so there is no partly filled
        // state.
        m_keys = keys;
        co_return QVariantMap{{QStringLiteral("success"), true},
                              {QStringLiteral("keyCount"), int(m_keys.size())}};
    } catch (const std::exception& error) {
        qCDebug(lcDecryption).noquote() << "[DecryptionWorker] Error initializing keys:" << error.what();
        co_return DecryptionResultMaps::failure(errorText(error));
    }
}

QCoro::Task<QVariantMap> DecryptionWorkerService::processInitSegment(QVariantMap argument) {
    try {
        initialize();
        QElapsedTimer elapsed;
        elapsed.start();
        const QByteArray data = bytesOf(argument, QStringLiteral("data"));
        qCDebug(lcDecryption).noquote().nospace()
            << "[DecryptionWorker] Process init segment: " << data.size() << " bytes";
        // With no keys this only logs a warning and still sends the request; processMediaSegment
        // refuses instead.
        if (m_keys.isEmpty())
            qCDebug(lcDecryption).noquote() << "[DecryptionWorker] WARNING: No keys loaded";
        // Built outside the co_await: GCC 12 miscompiles QStringLiteral inside one.
        QVariantMap request{{QStringLiteral("data"), data}, {QStringLiteral("keys"), keyList()}};
        // If sendRequest throws, or the timer or destructor fails the promise, the error lands in
        // the catch below as a failure map.
        const DecryptionResponse response =
            co_await sendRequest(DecryptionMessageType::processInitSegment, std::move(request));
        if (response.success) {
            qCDebug(lcDecryption).noquote().nospace()
                << "[DecryptionWorker] Init segment processed in " << elapsed.elapsed() << "ms";
        }
        // The worker's own map is returned unchanged, whether it reports success or failure.
        co_return response.data;
    } catch (const std::exception& error) {
        qCDebug(lcDecryption).noquote() << "[DecryptionWorker] ERROR:" << error.what();
        co_return DecryptionResultMaps::failure(errorText(error));
    }
}

QCoro::Task<QVariantMap> DecryptionWorkerService::processMediaSegment(QVariantMap argument) {
    try {
        initialize();
        QElapsedTimer elapsed;
        elapsed.start();
        const QByteArray initData = bytesOf(argument, QStringLiteral("initData"));
        const QByteArray segmentData = bytesOf(argument, QStringLiteral("segmentData"));
        qCDebug(lcDecryption).noquote().nospace()
            << "[DecryptionWorker] Process media segment: init=" << initData.size()
            << ", segment=" << segmentData.size();
        // Refused here without reaching the worker, because a media segment cannot be decrypted
        // without keys.
        if (m_keys.isEmpty())
            co_return DecryptionResultMaps::failure(QStringLiteral("No decryption keys available"));
        QVariantMap request{{QStringLiteral("initData"), initData},
                            {QStringLiteral("segmentData"), segmentData},
                            {QStringLiteral("keys"), keyList()}};
        const DecryptionResponse response =
            co_await sendRequest(DecryptionMessageType::processMediaSegment, std::move(request));
        if (response.success) {
            qCDebug(lcDecryption).noquote().nospace()
                << "[DecryptionWorker] Media segment processed in " << elapsed.elapsed() << "ms";
        }
        co_return response.data;
    } catch (const std::exception& error) {
        qCDebug(lcDecryption).noquote() << "[DecryptionWorker] ERROR:" << error.what();
        co_return DecryptionResultMaps::failure(errorText(error));
    }
}

// Ids count up from 0, and every call takes the next one. The time-out timer has this service as
// its context, so it cannot fire after the service is gone. Whichever of the timer or onResponse
// runs first takes the promise; the other finds nothing to take.
QFuture<DecryptionResponse> DecryptionWorkerService::sendRequest(DecryptionMessageType type,
                                                                 QVariantMap data) {
    if (!m_worker)
        throw AppError(QStringLiteral("Worker not initialized"));
    const int requestId = m_nextRequestId++;
    auto promise = std::make_shared<QPromise<DecryptionResponse>>();
    promise->start();
    m_pendingRequests.insert(requestId, promise);
    QTimer::singleShot(m_requestTimeout, this, [this, requestId] {
        if (const Pending promise = m_pendingRequests.take(requestId)) {
            promise->setException(
                std::make_exception_ptr(AppError(QStringLiteral("Decryption request timed out"))));
            promise->finish();
        }
    });
    DecryptionRequest request{requestId, type, std::move(data)};
    // The request is captured by value, so the worker thread gets its own copy of the data map.
    QMetaObject::invokeMethod(
        m_worker.get(), [worker = m_worker.get(), request] { worker->handleRequest(request); },
        Qt::QueuedConnection);
    return promise->future();
}

void DecryptionWorkerService::onResponse(const DecryptionResponse& response) {
    // A request that timed out is no longer pending: its reply is dropped.
    if (const Pending promise = m_pendingRequests.take(response.requestId)) {
        promise->addResult(response);
        promise->finish();
    }
}

// Keys go out as hex text, in the order in which they were inserted.
QVariantList DecryptionWorkerService::keyList() const {
    QVariantList list;
    for (const auto& [keyId, key] : m_keys.entries())
        list.append(QVariantMap{{QStringLiteral("keyId"), keyId}, {QStringLiteral("key"), bytesToHex(key)}});
    return list;
}

QByteArray DecryptionWorkerService::hexToBytes(const QString& text) {
    QByteArray digits;
    // The extra byte leaves room for the '0' that an odd digit count gets in front.
    digits.reserve(text.size() + 1);
    for (QChar c : text) {
        if (c.isSpace() || c == u':' || c == u'-')
            continue;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        // The text is a key: the message must not repeat it.
        if (!hex)
            throw AppError(QStringLiteral("Key is not hexadecimal"));
        digits.append(char(c.unicode()));
    }
    // For example, "0a:1B" becomes "0a1B", which gives 0x0a 0x1b. The odd-length "abc" becomes
    // "0abc", which gives 0x0a 0xbc.
    if (digits.size() % 2 != 0)
        digits.prepend('0');
    return QByteArray::fromHex(digits);
}

QString DecryptionWorkerService::bytesToHex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex());
}
