/*
 * Wraps the decryption service's three coroutine methods so that each exception becomes a debug
 * log line and a failure map instead of escaping the coroutine. Each method awaits the service
 * inside a try and returns its map directly on success. On failure it only captures the exception
 * in the catch, then reads its text, logs it and answers the failure map after the block. The
 * default constructor creates its own service; the other takes ownership of the one it is given.
 */
#include "web_clear_key_handler.h"

#include "decryption_debug.h"
#include "decryption_result_maps.h"

#include <exception>

// After each co_await below only locals are used: the handler may be gone by then.

namespace {

// Rethrows the captured exception just to read its text. Standard exceptions, AppError included,
// give what() decoded as UTF-8; anything else gives a fixed text.
QString errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

WebClearKeyHandler::WebClearKeyHandler()
    : WebClearKeyHandler(std::make_unique<DecryptionWorkerService>()) {}

WebClearKeyHandler::WebClearKeyHandler(std::unique_ptr<DecryptionWorkerService> service)
    : m_service(std::move(service)) {}

// The lines after the try run only through the catch, because success returns from inside the try,
// so failure is never null when errorText reads it.
QCoro::Task<QVariantMap> WebClearKeyHandler::initializeKeys(QVariantMap argument) {
    std::exception_ptr failure;
    try {
        co_return co_await m_service->initializeKeys(std::move(argument));
    } catch (...) {
        failure = std::current_exception();
    }
    const QString error = errorText(failure);
    qCDebug(lcDecryption).noquote() << "[ClearKey] Error initializing keys:" << error;
    co_return DecryptionResultMaps::failure(error);
}

QCoro::Task<QVariantMap> WebClearKeyHandler::processInitSegment(QVariantMap argument) {
    std::exception_ptr failure;
    try {
        co_return co_await m_service->processInitSegment(std::move(argument));
    } catch (...) {
        failure = std::current_exception();
    }
    const QString error = errorText(failure);
    qCDebug(lcDecryption).noquote() << "[ClearKey] ERROR during init segment processing:" << error;
    co_return DecryptionResultMaps::failure(error);
}

QCoro::Task<QVariantMap> WebClearKeyHandler::processMediaSegment(QVariantMap argument) {
    std::exception_ptr failure;
    try {
        co_return co_await m_service->processMediaSegment(std::move(argument));
    } catch (...) {
        failure = std::current_exception();
    }
    const QString error = errorText(failure);
    qCDebug(lcDecryption).noquote() << "[ClearKey] ERROR during media segment processing:" << error;
    co_return DecryptionResultMaps::failure(error);
}
