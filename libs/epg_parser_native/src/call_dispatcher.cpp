/*
 * Runs library calls on a small pool of worker threads shared by the whole process. submit queues
 * a call under the mutex and starts a new thread only when no worker is idle and the cap is not
 * reached. Workers take calls from the front of the queue, run them without the lock and hand each
 * reply to the caller's callback. The queue and m_running together tell shutdown when every
 * accepted call has been answered; m_stopping then lets idle workers leave so they can be joined.
 * Argument buffers are freed on every path: by submit when a call is refused, by execute after the
 * work.
 */
#include "call_dispatcher.h"

#include "guide_call.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace epg_native {

namespace {

// Set by each worker thread so shutdown can tell it is running inside a reply callback, where
// waiting for all calls would mean waiting for itself.
thread_local bool t_isWorker = false;

// Answer when not even an error reply can be allocated: kind 3, text "Out of memory".
constexpr uint8_t kOutOfMemoryReply[] = {EPG_NATIVE_REPLY_UNEXPECTED,
                                         13,
                                         0,
                                         0,
                                         0,
                                         'O',
                                         'u',
                                         't',
                                         ' ',
                                         'o',
                                         'f',
                                         ' ',
                                         'm',
                                         'e',
                                         'm',
                                         'o',
                                         'r',
                                         'y'};

} // namespace

// Heap-allocated and never deleted, so no static destructor ever joins its threads. Construction
// on first use may throw bad_alloc, which epg_native_dispatch catches.
CallDispatcher& CallDispatcher::instance() {
    static CallDispatcher* dispatcher = new CallDispatcher();
    return *dispatcher;
}

// Keeps between 2 and 4 workers: hardware_concurrency may report 0, which becomes 2, and 16 cores
// still give 4.
CallDispatcher::CallDispatcher()
    : m_maxWorkers(std::clamp<size_t>(std::thread::hardware_concurrency(), 2, 4)) {}

int32_t CallDispatcher::submit(const Call& call) {
    std::unique_lock lock(m_mutex);
    int32_t result = EPG_NATIVE_DISPATCH_ACCEPTED;
    if (m_closed) {
        result = EPG_NATIVE_DISPATCH_SHUT_DOWN;
    } else {
        try {
            m_queue.push_back(call);
        } catch (...) {
            result = EPG_NATIVE_DISPATCH_NO_RESOURCES;
        }
    }
    // A thread is added only when no worker is waiting. A call arriving at a pool with a sleeping
    // worker wakes that worker instead of spawning another.
    if (result == EPG_NATIVE_DISPATCH_ACCEPTED && m_idleWorkers == 0 && m_workers.size() < m_maxWorkers) {
        try {
            m_workers.emplace_back([this] { workerLoop(); });
        } catch (...) {
            // Fewer threads than hoped is fine, none at all is not.
            if (m_workers.empty()) {
                // The lock is still held, so the back of the queue is the call pushed just above.
                m_queue.pop_back();
                result = EPG_NATIVE_DISPATCH_NO_RESOURCES;
            }
        }
    }
    // Notifying after unlocking lets the woken worker take the mutex at once.
    lock.unlock();
    if (result == EPG_NATIVE_DISPATCH_ACCEPTED) {
        m_workAvailable.notify_one();
    } else {
        std::free(call.buffer);
    }
    return result;
}

void CallDispatcher::shutdown() {
    std::unique_lock lock(m_mutex);
    m_closed = true;
    if (t_isWorker) {
        return; // a worker cannot wait for itself
    }
    // m_running covers calls already taken off the queue, so this also waits for replies still
    // being built. A second shutdown finds both at zero and has no threads left to join.
    m_allDone.wait(lock, [this] { return m_queue.empty() && m_running == 0; });
    m_stopping = true;
    // The threads are moved out so they are joined without holding the mutex, which the exiting
    // workers must take.
    std::vector<std::thread> workers = std::move(m_workers);
    m_workers.clear();
    lock.unlock();
    m_workAvailable.notify_all();
    for (std::thread& worker : workers) {
        worker.join();
    }
}

void CallDispatcher::workerLoop() {
    t_isWorker = true;
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idleWorkers;
        // m_idleWorkers counts threads inside this wait; submit checks it before spawning.
        m_workAvailable.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
        --m_idleWorkers;
        // Reached only when m_stopping woke the thread with nothing queued; a stop with work left
        // still drains the queue first.
        if (m_queue.empty()) {
            return;
        }
        const Call call = m_queue.front();
        m_queue.pop_front();
        ++m_running;
        lock.unlock();
        execute(call);
        lock.lock();
        --m_running;
        // Only the call that finishes last, with an empty queue, wakes shutdown.
        if (m_queue.empty() && m_running == 0) {
            m_allDone.notify_all();
        }
    }
}

void CallDispatcher::execute(const Call& call) {
    WireWriter message;
    bool built = true;
    // runGuideCall turns its own failures into error replies. Reaching the catch therefore means
    // not even an error reply could be allocated, and the static reply is sent instead.
    try {
        message = runGuideCall(call.function, call.buffer, call.capacity, call.length);
    } catch (...) {
        built = false;
    }
    // The buffer is freed before the callback, so its memory is released whatever the callback
    // does.
    std::free(call.buffer);
    try {
        if (built) {
            call.reply(call.context, message.data(), static_cast<int64_t>(message.size()));
        } else {
            call.reply(call.context, kOutOfMemoryReply, static_cast<int64_t>(sizeof kOutOfMemoryReply));
        }
    } catch (...) {
        // The callback is the caller's; its exceptions must not end our thread.
    }
}

} // namespace epg_native
