#pragma once

#include "epg_parser_native.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace epg_native {

// The library's worker threads: a few, started on demand, shared by all calls.
class CallDispatcher {
public:
    struct Call {
        int32_t function;
        uint8_t* buffer; // owned; freed with std::free
        int32_t capacity;
        int32_t length;
        epg_native_reply_fn reply;
        void* context;
    };

    // Process-wide and never destroyed: no destructor may join threads while
    // the process or the module is being torn down.
    static CallDispatcher& instance();

    // Queues the call; returns an EPG_NATIVE_DISPATCH_* code. Frees the
    // buffer itself when the call is refused.
    int32_t submit(const Call& call);
    void shutdown();

private:
    CallDispatcher();
    void workerLoop();
    static void execute(const Call& call);

    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_allDone;
    std::deque<Call> m_queue;
    std::vector<std::thread> m_workers;
    size_t m_maxWorkers;
    size_t m_idleWorkers = 0;
    size_t m_running = 0;
    bool m_closed = false;
    bool m_stopping = false;
};

} // namespace epg_native
