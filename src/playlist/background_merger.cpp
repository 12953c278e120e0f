/*
 * Feeds M3U entries to an M3UChannelMerger on a worker thread through a bounded queue of batches.
 * handOver moves a full batch into the queue under the mutex, blocking while 16 batches wait, and
 * run pops and merges them. takeChannels sends the last partial batch, marks the end, joins, and
 * only then reads the merger.
 */
#include "background_merger.h"

BackgroundMerger::BackgroundMerger()
    : m_thread([this] { run(); }) {
    m_batch.reserve(kBatch);
}

BackgroundMerger::~BackgroundMerger() {
    // After takeChannels has joined the thread, it is no longer joinable and the destructor does
    // nothing.
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void BackgroundMerger::handOver() {
    if (m_batch.empty())
        return;
    {
        std::unique_lock lock(m_mutex);
        // Blocks the reader while the worker is 16 batches behind, which bounds how many entries
        // are held in memory.
        m_changed.wait(lock, [this] { return m_queue.size() < kQueued; });
        m_queue.push_back(std::move(m_batch));
    }
    m_changed.notify_all();
    m_batch = {};
    m_batch.reserve(kBatch);
}

void BackgroundMerger::run() {
    for (;;) {
        std::vector<M3UChannel> batch;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_queue.empty() || m_ending || m_stopping; });
            // On ending the worker keeps draining and returns only once the queue is empty; on
            // stopping it returns at once and drops what is queued.
            if (m_stopping || m_queue.empty())
                return;
            batch = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Wakes a reader blocked in handOver now that the queue has room.
        m_changed.notify_all();
        for (M3UChannel& entry : batch)
            m_merger.add(std::move(entry));
    }
}

QList<ChannelWithRoutes> BackgroundMerger::takeChannels() {
    handOver();
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    m_thread.join();
    return m_merger.takeChannels();
}
