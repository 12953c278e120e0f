/*
 * Runs decryption requests in the worker's thread. handleRequest() passes each request's type and
 * data to a Processor and emits the result map as the response; a dispose request quits the thread
 * instead. The real processor sends each request to one of two segment handlers. These call the
 * MP4 decryptor with the keys carried in the request, and wrap the outcome, thrown exceptions
 * included, in a success or failure map.
 */
#include "decryption_worker.h"

#include "decryption_debug.h"
#include "decryption_result_maps.h"
#include "mp4_decryptor.h"
#include "mp4_splitter.h"

#include <QThread>
#include <exception>

namespace {

// Each entry of "keys" is a map with "keyId" and "key"; missing values become empty strings.
QList<DecryptionKey> keysOf(const QVariantMap& data) {
    QList<DecryptionKey> keys;
    for (const QVariant& entry : data.value(QStringLiteral("keys")).toList()) {
        const QVariantMap pair = entry.toMap();
        keys.append(
            {pair.value(QStringLiteral("keyId")).toString(), pair.value(QStringLiteral("key")).toString()});
    }
    return keys;
}

// An absent or empty message falls back to the fixed text.
QString messageOr(const std::optional<QString>& message, const char* fallback) {
    return message && !message->isEmpty() ? *message : QString::fromLatin1(fallback);
}

} // namespace

DecryptionWorker::DecryptionWorker(Processor processor)
    : m_processor(processor ? std::move(processor) : Processor(&DecryptionWorker::process)) {}

void DecryptionWorker::announceStart() {
    qCDebug(lcDecryption).noquote() << "[DecryptionWorker] Background worker started";
}

void DecryptionWorker::handleRequest(const DecryptionRequest& request) {
    if (request.type == DecryptionMessageType::dispose) {
        qCDebug(lcDecryption).noquote() << "[DecryptionWorker] Received dispose request";
        // Quits the event loop of the thread this runs in, and no response is emitted for dispose.
        QThread::currentThread()->quit();
        return;
    }
    DecryptionResponse response{request.requestId, false, {}};
    try {
        response.data = m_processor(request.type, request.data);
        // The response's success copies the map's "success" entry, and is false when that entry is
        // absent.
        response.success = response.data.value(QStringLiteral("success")).toBool();
    } catch (const std::exception& error) {
        qCDebug(lcDecryption).noquote() << "[DecryptionWorker] Error processing request:" << error.what();
        response.success = false;
        response.data = DecryptionResultMaps::failure(QString::fromUtf8(error.what()));
    }
    Q_EMIT responded(response);
}

QVariantMap DecryptionWorker::process(DecryptionMessageType type, const QVariantMap& data) {
    switch (type) {
    case DecryptionMessageType::processInitSegment:
        return processInitSegmentInWorker(data);
    case DecryptionMessageType::processMediaSegment:
        return processMediaSegmentInWorker(data);
    case DecryptionMessageType::dispose:
        break;
    }
    return DecryptionResultMaps::failure(QStringLiteral("Unknown request type"));
}

QVariantMap DecryptionWorker::processInitSegmentInWorker(const QVariantMap& data) {
    try {
        const DecryptionMemoryResult result =
            Mp4Decryptor::decryptMemory(data.value(QStringLiteral("data")).toByteArray(), keysOf(data));
        if (!result.success)
            return DecryptionResultMaps::failure(messageOr(result.errorMessage, "Bento4 processing failed"));
        return DecryptionResultMaps::success(*result.data);
    } catch (const std::exception& error) {
        return DecryptionResultMaps::failure(QString::fromUtf8(error.what()));
    }
}

QVariantMap DecryptionWorker::processMediaSegmentInWorker(const QVariantMap& data) {
    try {
        // The init segment goes in front of the media segment so the decryptor gets one file. The
        // splitter then takes the media part back out of the decrypted result.
        const QByteArray pair = data.value(QStringLiteral("initData")).toByteArray() +
                                data.value(QStringLiteral("segmentData")).toByteArray();
        const DecryptionMemoryResult decrypted = Mp4Decryptor::decryptMemory(pair, keysOf(data));
        if (!decrypted.success)
            return DecryptionResultMaps::failure(
                messageOr(decrypted.errorMessage, "Bento4 decryption failed"));
        const SplitMemoryResult media = Mp4Splitter::splitMemory(*decrypted.data);
        if (!media.success)
            return DecryptionResultMaps::failure(messageOr(media.errorMessage, "Split failed"));
        return DecryptionResultMaps::success(*media.data);
    } catch (const std::exception& error) {
        return DecryptionResultMaps::failure(QString::fromUtf8(error.what()));
    }
}
