#pragma once

#include "m3u_channel_merger.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Merges entries on a thread of its own while the caller goes on reading:
// reading and merging a large playlist then take about as long as the longer
// of the two rather than both together. Entries travel in batches, and the
// reader waits when the merger falls far behind, so few are held at once.
class BackgroundMerger {
public:
    BackgroundMerger();
    ~BackgroundMerger();
    BackgroundMerger(const BackgroundMerger&) = delete;
    BackgroundMerger& operator=(const BackgroundMerger&) = delete;

    void add(M3UChannel&& entry) {
        m_batch.push_back(std::move(entry));
        if (m_batch.size() == kBatch)
            handOver();
    }
    // Waits for the merger to finish; the channels as M3UChannelMerger
    // gives them.
    QList<ChannelWithRoutes> takeChannels();

private:
    static constexpr std::size_t kBatch = 2048;
    static constexpr std::size_t kQueued = 16;

    void handOver();
    void run();

    M3UChannelMerger m_merger; // the thread's alone until it is joined
    std::vector<M3UChannel> m_batch;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<M3UChannel>> m_queue;
    bool m_ending = false;   // no more batches will come
    bool m_stopping = false; // drop what is left
    std::thread m_thread;    // last: starts once the members above exist
};
