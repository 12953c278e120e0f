#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <type_traits>

// Runs work on the global thread pool. The future (co_await-able) gives its
// result or rethrows its exception as thrown (QtConcurrent alone would wrap
// anything but a QException). Work gets copies, never shared state.
template <typename Work, typename R = std::invoke_result_t<Work>>
QFuture<R> runInBackground(QThreadPool* pool, Work work) {
    return QtConcurrent::run(pool, [work = std::move(work)](QPromise<R>& promise) mutable {
        try {
            if constexpr (std::is_void_v<R>)
                work();
            else
                promise.addResult(work());
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

template <typename Work, typename R = std::invoke_result_t<Work>>
QFuture<R> runInBackground(Work work) {
    return runInBackground(QThreadPool::globalInstance(), std::move(work));
}

// Drops a value on the global thread pool: freeing a million channels, or a
// guide, would hold the interface thread for as long as it takes.
template <typename T>
void releaseInBackground(T value) {
    runInBackground([value = std::move(value)]() mutable { value = T(); });
}
