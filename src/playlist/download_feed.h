#pragma once

#include <QFuture>
#include <QPromise>
#include <QString>
#include <condition_variable>
#include <mutex>

// A download's file as it is written, for a reader on another thread that
// parses it meanwhile. The writer (the interface thread) tells how far the
// file is written and when it ends; the reader waits for more, and at its end
// tells the writer whether the bytes were UTF-8, so that the writer can keep
// the file as the cached copy without checking it again.
class DownloadFeed {
public:
    struct Progress {
        qint64 written = 0;
        bool ended = false;
        bool complete = false; // ended with the whole body written
    };

    DownloadFeed();

    // Writer: the file exists at `path` (before any byte is told).
    void opened(const QString& path);
    // Writer: `total` bytes are in the file, readable by another handle.
    void written(qint64 total);
    // Writer: no more bytes will come; harmless when said twice.
    void ended(bool complete);

    // Reader: the file's path; waits until the writer has opened it or ended.
    QString waitForPath();
    // Reader: waits until more than `have` bytes are written, or the end.
    Progress waitForMore(qint64 have);
    // Reader, once: whether all of the bytes were UTF-8 (plain, without a
    // byte-order mark) that looks like a playlist. Said false when the reader
    // gives up for any reason.
    void setUtf8(bool utf8);

    // Writer: the reader's answer.
    QFuture<bool> utf8() { return m_answer.future(); }

private:
    template <typename Ready>
    void waitUntil(std::unique_lock<std::mutex>& lock, Ready ready);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    QString m_path;
    Progress m_progress;
    QPromise<bool> m_answer;
    bool m_answered = false;
};
