#pragma once

#include "shell/app_error.h"

#include <QObject>
#include <atomic>

// Shared by the interface thread and the workers of one playlist load: the
// figures the interface shows while the load works, and the user's cancel.
// Workers only touch the atomics; cancel() and its signal belong to the
// interface thread.
class LoadControl : public QObject {
    Q_OBJECT

public:
    enum class Stage { starting, downloading, reading, grouping };

    using QObject::QObject;

    Stage stage() const { return Stage(m_stage.load(std::memory_order_relaxed)); }
    void setStage(Stage stage) { m_stage.store(int(stage), std::memory_order_relaxed); }

    qint64 bytesDone() const { return m_bytesDone.load(std::memory_order_relaxed); }
    // -1 while the size is unknown.
    qint64 bytesTotal() const { return m_bytesTotal.load(std::memory_order_relaxed); }
    void setBytes(qint64 done, qint64 total) {
        m_bytesDone.store(done, std::memory_order_relaxed);
        m_bytesTotal.store(total, std::memory_order_relaxed);
    }

    // How far the reader has got through the playlist's bytes, of `total`
    // (-1 while the size is unknown).
    qint64 bytesRead() const { return m_bytesRead.load(std::memory_order_relaxed); }
    qint64 readTotal() const { return m_readTotal.load(std::memory_order_relaxed); }
    void setRead(qint64 done, qint64 total) {
        m_bytesRead.store(done, std::memory_order_relaxed);
        m_readTotal.store(total, std::memory_order_relaxed);
    }

    qint64 entriesRead() const { return m_entries.load(std::memory_order_relaxed); }
    void addEntries(qint64 count) { m_entries.fetch_add(count, std::memory_order_relaxed); }

    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    // Throws LoadCancelled once the user has cancelled.
    void throwIfCancelled() const;
    void cancel();

Q_SIGNALS:
    void cancelled();

private:
    std::atomic_int m_stage{int(Stage::starting)};
    std::atomic<qint64> m_bytesDone{0};
    std::atomic<qint64> m_bytesTotal{-1};
    std::atomic<qint64> m_bytesRead{0};
    std::atomic<qint64> m_readTotal{-1};
    std::atomic<qint64> m_entries{0};
    std::atomic_bool m_cancelled{false};
};

// Ends a load the user cancelled; callers leave quietly on it.
class LoadCancelled : public AppError {
public:
    LoadCancelled()
        : AppError(QStringLiteral("Loading cancelled")) {}
};

// For code that may run with or without a load to report to.
inline void throwIfCancelled(const LoadControl* control) {
    if (control)
        control->throwIfCancelled();
}
