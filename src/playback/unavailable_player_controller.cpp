/*
 * A PlayerController whose initialize logs and throws its configured message and whose controls do
 * nothing, so playback fails as soon as it starts.
 */
#include "unavailable_player_controller.h"

#include "shell/app_error.h"
#include "shell/logger_service.h"

UnavailablePlayerController::UnavailablePlayerController(QString logTag, QString message, QObject* parent)
    : PlayerController(parent)
    , m_logTag(std::move(logTag))
    , m_message(std::move(message)) {}

QCoro::Task<> UnavailablePlayerController::initialize() {
    // If the controller is already disposed, initialize ends quietly instead of throwing.
    if (isDisposed())
        co_return;
    LoggerService::i(m_logTag + QStringLiteral(" Initialization error: ") + m_message);
    throw AppError(m_message);
}

QCoro::Task<> UnavailablePlayerController::dispose() {
    // When markDisposed returns false, the timer and values are not released again.
    if (!markDisposed())
        co_return;
    cancelControlsTimer();
    disposeValues();
    co_return;
}
