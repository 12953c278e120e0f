/*
 * Hands a growing download file from the writer to a reader on another thread. opened, written and
 * ended update the shared path and progress under the mutex and wake every waiter, while
 * waitForPath and waitForMore block in waitUntil until their condition holds. The reader's UTF-8
 * verdict travels the other way, through a promise that setUtf8 fulfils once.
 */
#include "download_feed.h"

#include <QCoreApplication>
#include <chrono>

DownloadFeed::DownloadFeed() {
    // Started here, so the writer's utf8() future stays unfinished until setUtf8 answers.
    m_answer.start();
}

void DownloadFeed::opened(const QString& path) {
    {
        const std::lock_guard lock(m_mutex);
        m_path = path;
    }
    // Notified after the lock is released, so a woken reader does not block on it at once.
    m_changed.notify_all();
}

void DownloadFeed::written(qint64 total) {
    {
        const std::lock_guard lock(m_mutex);
        m_progress.written = total;
    }
    m_changed.notify_all();
}

void DownloadFeed::ended(bool complete) {
    {
        const std::lock_guard lock(m_mutex);
        // Only the first call counts: a later ended(true) cannot turn an aborted download into a
        // complete one.
        if (m_progress.ended)
            return;
        m_progress.ended = true;
        m_progress.complete = complete;
    }
    m_changed.notify_all();
}

QString DownloadFeed::waitForPath() {
    std::unique_lock lock(m_mutex);
    waitUntil(lock, [this] { return !m_path.isEmpty() || m_progress.ended; });
    // Empty when the writer ended without ever opening a file.
    return m_path;
}

DownloadFeed::Progress DownloadFeed::waitForMore(qint64 have) {
    std::unique_lock lock(m_mutex);
    waitUntil(lock, [&] { return m_progress.written > have || m_progress.ended; });
    // A copy taken under the lock; with have 4096 and 8192 bytes written, it returns at once.
    return m_progress;
}

template <typename Ready>
void DownloadFeed::waitUntil(std::unique_lock<std::mutex>& lock, Ready ready) {
    using namespace std::chrono_literals;
    // In slices: when the program quits mid-download, the writer may never
    // end, and a reader waiting for it would hold up the exit.
    while (!m_changed.wait_for(lock, 100ms, ready)) {
        // Marking the progress ended makes this wait and every later one return, and a later
        // ended() from the writer is ignored.
        if (QCoreApplication::closingDown() || !QCoreApplication::instance()) {
            m_progress.ended = true;
            m_progress.complete = false;
            return;
        }
    }
}

void DownloadFeed::setUtf8(bool utf8) {
    const std::lock_guard lock(m_mutex);
    if (m_answered)
        return;
    // Later answers, such as false after true, are ignored; the future holds only the first.
    m_answered = true;
    m_answer.addResult(utf8);
    m_answer.finish();
}
