/*
 * Wraps one libVLC instance and its media player. create() gives the object a shared_ptr that
 * deletes it with deleteLater(). On a worker thread, startHandles() makes the instance and player
 * and registers callbacks that carry a raw pointer to the object. VLC's threads then call
 * onFormat, onLock and onDisplay to decode frames into memory, and onEvent for player events.
 * These only copy data under a mutex or queue a call to the UI thread, where deliver() emits the
 * signals. stop() and release() run their blocking calls on workers while holding a share of the
 * object. release() waits for the last stop and sets m_releasing, which silences all further
 * signals.
 */
#include "vlc_core.h"

#include "shell/app_error.h"
#include "vlc_library.h"

#include <QCoroFuture>
#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentRun>
#include <cstring>
#include <vector>

namespace {

// Incremented when a player has been made and its callbacks attached. Decremented only after
// release's worker has freed the instance.
std::atomic_int g_liveCount{0};

// Read each time startHandles() runs, so only cores created after setExtraArguments() see the new
// list.
QByteArrayList& extraArguments() {
    static QByteArrayList arguments;
    return arguments;
}

// Every event in this list is attached at start; deliver() maps each one to a signal.
constexpr libvlc_event_e kEvents[] = {
    libvlc_MediaPlayerPlaying,       libvlc_MediaPlayerPaused,           libvlc_MediaPlayerStopped,
    libvlc_MediaPlayerEndReached,    libvlc_MediaPlayerEncounteredError, libvlc_MediaPlayerTimeChanged,
    libvlc_MediaPlayerLengthChanged, libvlc_MediaPlayerMediaChanged,     libvlc_MediaPlayerESAdded,
    libvlc_MediaPlayerESDeleted,     libvlc_MediaPlayerESSelected,
};

} // namespace

VlcCore::VlcCore(int playerId)
    : m_playerId(playerId) {}

VlcCore::~VlcCore() = default;

void VlcCore::setExtraArguments(QByteArrayList arguments) {
    extraArguments() = std::move(arguments);
}

int VlcCore::liveCount() {
    return g_liveCount.load();
}

QFuture<VlcCore::Handles> VlcCore::startHandles(VlcCore* raw) {
    // Frames are copied out of VLC, so hardware decoding would only add a copy back.
    QByteArrayList arguments{"--no-video-title-show", "--no-xlib", "--no-osd", "--avcodec-hw=none"};
    arguments += extraArguments();
    // The argument list is captured by value, so the byte arrays that argv points into stay alive
    // for the whole libvlc_new call.
    return QtConcurrent::run([arguments, raw] {
        const VlcApi& api = VlcLibrary::api();
        std::vector<const char*> argv;
        for (const QByteArray& a : arguments)
            argv.push_back(a.constData());
        Handles h;
        h.instance = api.libvlc_new(int(argv.size()), argv.data());
        // libvlc_errmsg may return null, in which case "unknown error" is used.
        if (!h.instance) {
            const char* message = api.libvlc_errmsg();
            h.error = QStringLiteral("libVLC could not start: ") +
                      (message ? QString::fromUtf8(message) : QStringLiteral("unknown error"));
            return h;
        }
        h.player = api.libvlc_media_player_new(h.instance);
        if (!h.player) {
            const char* message = api.libvlc_errmsg();
            h.error = QStringLiteral("libVLC could not make a player: ") +
                      (message ? QString::fromUtf8(message) : QStringLiteral("unknown error"));
            // The instance is freed when the player cannot be made. liveCount is left unchanged
            // and no callbacks are registered.
            api.libvlc_release(h.instance);
            h.instance = nullptr;
            return h;
        }
        ++g_liveCount;
        // raw is handed to VLC as the opaque pointer of every callback. The picture id from onLock
        // is null, and no unlock callback is given.
        api.libvlc_video_set_callbacks(h.player, &VlcCore::onLock, nullptr, &VlcCore::onDisplay, raw);
        api.libvlc_video_set_format_callbacks(h.player, &VlcCore::onFormat, nullptr);
        libvlc_event_manager_t* events = api.libvlc_media_player_event_manager(h.player);
        for (libvlc_event_e type : kEvents)
            api.libvlc_event_attach(events, type, &VlcCore::onEvent, raw);
        return h;
    });
}

// If startHandles reports an error, the throw drops the only share. The object is then deleted
// later, with null handles and no callbacks registered.
QCoro::Task<std::shared_ptr<VlcCore>> VlcCore::create(int playerId) {
    // Deleted on the UI thread, where its signals live, whoever lets go last.
    std::shared_ptr<VlcCore> core(new VlcCore(playerId), [](VlcCore* c) { c->deleteLater(); });
    // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
    QFuture<Handles> started = startHandles(core.get());
    const Handles handles = co_await started;
    if (!handles.error.isEmpty())
        throw AppError(handles.error);
    core->m_instance = handles.instance;
    core->m_player = handles.player;
    co_return core;
}

// Returns a ready future when nothing is running or a release has begun. Each call replaces
// m_stopping, so release() waits only for the most recent stop.
QFuture<void> VlcCore::stop() {
    if (m_releasing || !m_player)
        return QtFuture::makeReadyFuture();
    libvlc_media_player_t* player = m_player;
    // The player stays alive until this ends: release waits for its own turn.
    std::shared_ptr<VlcCore> self = shared_from_this();
    // The captured self keeps the object, and so the callbacks' context, alive until
    // libvlc_media_player_stop returns.
    m_stopping = QtConcurrent::run([self, player] { VlcLibrary::api().libvlc_media_player_stop(player); });
    return m_stopping;
}

// A second call returns the same future as the first.
QFuture<void> VlcCore::release() {
    if (m_releasing)
        return m_released;
    m_releasing = true;
    // No instance means create() never stored its handles, so there is nothing to free.
    if (!m_instance)
        return m_released = QtFuture::makeReadyFuture();
    // The object outlives the player: VLC may call back until the player is freed.
    std::shared_ptr<VlcCore> self = shared_from_this();
    // The handles are captured by value, so the worker reads no member later. The player is
    // stopped and freed before the instance that made it.
    m_released = QtConcurrent::run([self, stopping = m_stopping, instance = m_instance, player = m_player] {
        QFuture<void>(stopping).waitForFinished();
        const VlcApi& api = VlcLibrary::api();
        api.libvlc_media_player_stop(player);
        api.libvlc_media_player_release(player);
        api.libvlc_release(instance);
        --g_liveCount;
    });
    return m_released;
}

// The copy shares pixels with m_latest. While the caller holds it, onDisplay writes the next frame
// into a new image.
QImage VlcCore::latestFrame() const {
    QMutexLocker lock(&m_frameMutex);
    return m_latest;
}

// Track 0 is the first video track, and a return of 0 means success. The fallback frame size is
// empty before the first frame arrives.
QSize VlcCore::displaySize() const {
    unsigned width = 0;
    unsigned height = 0;
    if (m_player && !m_releasing &&
        VlcLibrary::api().libvlc_video_get_size(m_player, 0, &width, &height) == 0 && width > 0 && height > 0)
        return QSize(int(width), int(height));
    QMutexLocker lock(&m_frameMutex);
    return m_latest.size();
}

// ---- VLC's threads ------------------------------------------------------------

unsigned VlcCore::onFormat(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                           unsigned* lines) {
    auto* self = static_cast<VlcCore*>(*opaque);
    // RV32 is four bytes per pixel, matching Format_RGB32. A 1920-pixel-wide picture therefore
    // gets a pitch of 7680 bytes.
    std::memcpy(chroma, "RV32", 4);
    // VLC's offered size is kept, so it never scales for us; the view fits
    // the picture to the display size instead.
    pitches[0] = *width * 4;
    lines[0] = *height;
    // The buffer is reallocated on each format negotiation. Returning 1 reports one picture buffer
    // to VLC.
    self->m_buffer = QImage(int(*width), int(*height), QImage::Format_RGB32);
    return 1;
}

void* VlcCore::onLock(void* opaque, void** planes) {
    auto* self = static_cast<VlcCore*>(opaque);
    // VLC decodes directly into m_buffer's pixels.
    planes[0] = self->m_buffer.bits();
    return nullptr;
}

void VlcCore::onDisplay(void* opaque, void*) {
    auto* self = static_cast<VlcCore*>(opaque);
    {
        QMutexLocker lock(&self->m_frameMutex);
        // A frame the view still holds is left to it; otherwise its pixels are reused.
        if (self->m_latest.size() != self->m_buffer.size() || !self->m_latest.isDetached())
            self->m_latest = QImage(self->m_buffer.size(), QImage::Format_RGB32);
        std::memcpy(self->m_latest.bits(), self->m_buffer.constBits(),
                    std::size_t(self->m_buffer.sizeInBytes()));
    }
    // Only one frameReady is queued at a time. For example, three frames decoded before the UI
    // thread runs give one signal, and the UI reads the newest frame. The flag is cleared before
    // emitting, so a frame that arrives during handling queues a new signal.
    if (!self->m_framePosted.exchange(true))
        QMetaObject::invokeMethod(
            self,
            [self] {
                self->m_framePosted.store(false);
                if (!self->m_releasing)
                    Q_EMIT self->frameReady();
            },
            Qt::QueuedConnection);
}

void VlcCore::onEvent(const libvlc_event_t* event, void* opaque) {
    auto* self = static_cast<VlcCore*>(opaque);
    qint64 value = 0;
    // Only time and length events carry a value; every other event posts 0.
    if (event->type == libvlc_MediaPlayerTimeChanged)
        value = event->u.media_player_time_changed.new_time;
    else if (event->type == libvlc_MediaPlayerLengthChanged)
        value = event->u.media_player_length_changed.new_length;
    self->post(event->type, value);
}

// The queued call runs deliver() on the object's own thread, where the signals are emitted.
void VlcCore::post(int type, qint64 value) {
    QMetaObject::invokeMethod(
        this, [this, type, value] { deliver(type, value); }, Qt::QueuedConnection);
}

// ---- UI thread ----------------------------------------------------------------

void VlcCore::deliver(int type, qint64 value) {
    // Events still queued when release starts are dropped here.
    if (m_releasing)
        return;
    switch (type) {
    case libvlc_MediaPlayerPlaying:
        Q_EMIT playingChanged(true);
        break;
    // An error first reports playback as stopped, then reports the error.
    case libvlc_MediaPlayerEncounteredError:
        Q_EMIT playingChanged(false);
        Q_EMIT errorEncountered();
        break;
    case libvlc_MediaPlayerPaused:
    case libvlc_MediaPlayerStopped:
    case libvlc_MediaPlayerEndReached:
        Q_EMIT playingChanged(false);
        break;
    case libvlc_MediaPlayerTimeChanged:
        Q_EMIT positionChanged(value);
        break;
    case libvlc_MediaPlayerLengthChanged:
        Q_EMIT lengthChanged(value);
        break;
    case libvlc_MediaPlayerMediaChanged:
        Q_EMIT mediaChanged();
        break;
    case libvlc_MediaPlayerESAdded:
    case libvlc_MediaPlayerESDeleted:
    case libvlc_MediaPlayerESSelected:
        Q_EMIT tracksChanged();
        break;
    default:
        break;
    }
}
