#pragma once

#include <QByteArrayList>
#include <QCoroTask>
#include <QFuture>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <atomic>
#include <memory>

struct libvlc_instance_t;
struct libvlc_media_player_t;
struct libvlc_event_t;

// One libVLC instance with its player, decoding video into memory. VLC calls
// back on its own threads; those callbacks only copy (a frame, an event's
// value) and post to the UI thread, where the signals are emitted. Calls that
// can block (creating, stopping, releasing) run on worker threads.
class VlcCore : public QObject, public std::enable_shared_from_this<VlcCore> {
    Q_OBJECT

public:
    // Made on a worker: libvlc_new loads and scans the plug-ins. Throws
    // AppError when VLC refuses, with its own message.
    static QCoro::Task<std::shared_ptr<VlcCore>> create(int playerId);

    // Arguments given to every libVLC instance made after this call, e.g. a
    // null audio output on machines without a sound device.
    static void setExtraArguments(QByteArrayList arguments);

    // Instances made and not yet released in this process.
    static int liveCount();

    ~VlcCore() override;

    int playerId() const { return m_playerId; }
    libvlc_instance_t* instance() const { return m_releasing ? nullptr : m_instance; }
    // Null once release has started.
    libvlc_media_player_t* player() const { return m_releasing ? nullptr : m_player; }

    // The newest decoded frame (null before the first); shares its pixels.
    QImage latestFrame() const;
    // The picture size VLC reports for display, falling back to the frame size.
    QSize displaySize() const;

    // Stops the player on a worker; finishes once VLC has stopped.
    QFuture<void> stop();
    // Stops and frees the player and the instance on a worker; idempotent.
    // No signal is emitted once this has been called.
    QFuture<void> release();

Q_SIGNALS:
    void playingChanged(bool playing);
    // VLC could not open or decode the stream.
    void errorEncountered();
    void positionChanged(qint64 milliseconds);
    void lengthChanged(qint64 milliseconds);
    void mediaChanged();
    void tracksChanged();
    void frameReady();

private:
    explicit VlcCore(int playerId);

    struct Handles {
        libvlc_instance_t* instance = nullptr;
        libvlc_media_player_t* player = nullptr;
        QString error;
    };
    // Makes the instance and the player on a worker, with `raw` as the callbacks' context.
    static QFuture<Handles> startHandles(VlcCore* raw);

    static void onEvent(const libvlc_event_t* event, void* opaque);
    static unsigned onFormat(void** opaque, char* chroma, unsigned* width, unsigned* height,
                             unsigned* pitches, unsigned* lines);
    static void* onLock(void* opaque, void** planes);
    static void onDisplay(void* opaque, void* picture);
    void post(int type, qint64 value);
    void deliver(int type, qint64 value);

    int m_playerId = 0;
    libvlc_instance_t* m_instance = nullptr;
    libvlc_media_player_t* m_player = nullptr;
    bool m_releasing = false;
    QFuture<void> m_stopping; // the last stop, which a release waits for
    QFuture<void> m_released;

    // Written by VLC's video thread only.
    QImage m_buffer;
    // The last complete frame, handed to the UI side.
    mutable QMutex m_frameMutex;
    QImage m_latest;
    std::atomic_bool m_framePosted{false};
};
