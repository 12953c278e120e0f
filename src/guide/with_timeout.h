#pragma once

#include "shell/app_error.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QPromise>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

// Awaits `task` for at most `limit`; past it, raises AppError(message). The
// task itself cannot be stopped: it runs on unobserved and frees itself when
// it ends (what it owns, such as a network reply, is released then).
template <typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit, QString message) {
    struct Race {
        QPromise<void> done;
        std::optional<T> value;
        std::exception_ptr error;
        bool settled = false;

        void settle() {
            settled = true;
            done.finish();
        }
    };
    auto race = std::make_shared<Race>();
    race->done.start();

    [](QCoro::Task<T> running, std::shared_ptr<Race> race) -> QCoro::Task<> {
        try {
            T value = co_await std::move(running);
            if (!race->settled) {
                race->value.emplace(std::move(value));
                race->settle();
            }
        } catch (...) {
            if (!race->settled) {
                race->error = std::current_exception();
                race->settle();
            }
        }
    }(std::move(task), race);

    if (!race->settled) {
        QTimer::singleShot(limit, [race, message = std::move(message)] {
            if (!race->settled) {
                race->error = std::make_exception_ptr(AppError(message));
                race->settle();
            }
        });
        co_await race->done.future();
    }
    if (race->error)
        std::rethrow_exception(race->error);
    co_return std::move(*race->value);
}
