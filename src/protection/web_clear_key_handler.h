#pragma once

#include "decryption_worker_service.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>
#include <memory>

// The host side of the web view's "hostClearKey" handler: forwards each
// method to its own decryption service and always answers a result map
// ("success" with "data" or "keyCount", or "error"); nothing escapes.
class WebClearKeyHandler {
public:
    WebClearKeyHandler();
    explicit WebClearKeyHandler(std::unique_ptr<DecryptionWorkerService> service);

    // {"keys": [{"keyId", "key"}, …]}, built by the caller from its key text.
    QCoro::Task<QVariantMap> initializeKeys(QVariantMap argument);
    // {"data": list of byte values}.
    QCoro::Task<QVariantMap> processInitSegment(QVariantMap argument);
    // {"initData", "segmentData": lists of byte values}.
    QCoro::Task<QVariantMap> processMediaSegment(QVariantMap argument);

    DecryptionWorkerService& service() { return *m_service; }

private:
    std::unique_ptr<DecryptionWorkerService> m_service;
};
