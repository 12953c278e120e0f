#pragma once

#include "decryption_request.h"
#include "decryption_response.h"

#include <QObject>
#include <functional>

// The decryption worker: lives in its own thread, handles requests in
// arrival order and answers each with `responded`. Keeps no keys: they come
// with every request.
class DecryptionWorker : public QObject {
    Q_OBJECT

public:
    // Turns one processing request's data into its result map.
    using Processor = std::function<QVariantMap(DecryptionMessageType, const QVariantMap&)>;

    explicit DecryptionWorker(Processor processor = {});

    // Both run in the worker's thread.
    void announceStart();
    void handleRequest(const DecryptionRequest& request);

    // The real processing: decrypt through the MP4 library.
    static QVariantMap process(DecryptionMessageType type, const QVariantMap& data);
    // "data" and "keys" -> the decrypted initialisation segment.
    static QVariantMap processInitSegmentInWorker(const QVariantMap& data);
    // "initData", "segmentData" and "keys" -> the decrypted media segment.
    static QVariantMap processMediaSegmentInWorker(const QVariantMap& data);

Q_SIGNALS:
    void responded(const DecryptionResponse& response);

private:
    Processor m_processor;
};
