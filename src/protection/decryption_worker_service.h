#pragma once

#include "decryption_response.h"
#include "decryption_worker.h"
#include "shell/ordered_map.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPromise>
#include <chrono>
#include <memory>

class QThread;

// Decrypts segments for page scripts of the web view in a background worker
// thread, started on first use. Lives on the UI thread; holds the content keys
// and sends them with every request. Several requests may be outstanding;
// each gets its own id and fails after the time-out, and a reply that comes
// later is dropped. Every operation answers a result map and never throws.
//
// Destroying the service fails the outstanding requests and ends the worker
// after the segment it is working on.
class DecryptionWorkerService : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kRequestTimeout{30000};

    explicit DecryptionWorkerService(std::chrono::milliseconds requestTimeout = kRequestTimeout,
                                     DecryptionWorker::Processor processor = {}, QObject* parent = nullptr);
    ~DecryptionWorkerService() override;

    void initialize();
    bool isInitialized() const { return m_isInitialized; }

    // {"keys": [{"keyId", "key"}, …]} -> {"success", "keyCount"} or {"success", "error"}.
    QCoro::Task<QVariantMap> initializeKeys(QVariantMap argument);
    // {"data": bytes} -> {"success", "data"} or {"success", "error"}.
    QCoro::Task<QVariantMap> processInitSegment(QVariantMap argument);
    // {"initData", "segmentData": bytes} -> {"success", "data"} or {"success", "error"}.
    QCoro::Task<QVariantMap> processMediaSegment(QVariantMap argument);

    int nextRequestId() const { return m_nextRequestId; }
    qsizetype pendingRequestCount() const { return m_pendingRequests.size(); }

    // Drops white space, ':' and '-', reads pairs of hexadecimal digits
    // (a leading '0' completes an odd count). Throws AppError on other characters.
    static QByteArray hexToBytes(const QString& text);
    static QString bytesToHex(const QByteArray& bytes);

private:
    using Pending = std::shared_ptr<QPromise<DecryptionResponse>>;

    // Throws AppError when the worker is not running.
    QFuture<DecryptionResponse> sendRequest(DecryptionMessageType type, QVariantMap data);
    void onResponse(const DecryptionResponse& response);
    QVariantList keyList() const;

    std::chrono::milliseconds m_requestTimeout;
    DecryptionWorker::Processor m_processor;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<DecryptionWorker> m_worker;
    QHash<int, Pending> m_pendingRequests;
    int m_nextRequestId = 0;
    bool m_isInitialized = false;
    OrderedMap<QByteArray> m_keys; // 16 bytes per key id
};
