/*
 * Creates libmpv cores on a pool thread and hands them out as shared pointers whose deleter ends
 * them asynchronously. createCore makes a handle, sets the fixed options, then the subtitle look's
 * options, then any extra options, and initialises it, destroying the handle on any failure. A
 * process-wide counter tracks handles from creation until their destruction finishes on the pool.
 * The ended future finishes only after mpv_terminate_destroy returns. Frame and render-context
 * notices are queued onto the core's own thread.
 */
#include "mpv_core.h"

#include "mpv_library.h"
#include "playback/engine_subtitle_look.h"
#include "shell/app_error.h"

#include <QCoroFuture>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <clocale>

namespace {

// Raised right after mpv_create succeeds and lowered wherever that handle is destroyed, so
// liveCount includes cores still being torn down on the pool.
std::atomic_int g_liveCores{0};

struct Created {
    mpv_handle* handle = nullptr;
    QString error;
};

QList<QPair<QByteArray, QByteArray>>& extraOptions() {
    static QList<QPair<QByteArray, QByteArray>> options;
    return options;
}

QList<QPair<QByteArray, QByteArray>> options() {
    // Options are set in list order, so an extra option with the same name as a default is set
    // after it.
    QList<QPair<QByteArray, QByteArray>> out{{"vo", "libmpv"}, {"ytdl", "no"}, {"load-scripts", "no"}};
    out += EngineSubtitleLook::current().mpvOptions();
    out += extraOptions();
    return out;
}

Created createCore() {
    const MpvApi& api = MpvLibrary::api();
    mpv_handle* handle = api.mpv_create();
    if (!handle) {
        // The current number format goes into the error text, which tells the user it must be "C".
        const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
        return {nullptr,
                QStringLiteral("mpv could not create a player (number format \"%1\", it must be \"C\")")
                    .arg(QString::fromLatin1(numeric ? numeric : "?"))};
    }
    g_liveCores.fetch_add(1);
    for (const auto& [name, value] : options()) {
        const int rc = api.mpv_set_option_string(handle, name.constData(), value.constData());
        if (rc < 0) {
            api.mpv_terminate_destroy(handle);
            g_liveCores.fetch_sub(1);
            return {nullptr, QStringLiteral("mpv rejected the option %1=%2: %3")
                                 .arg(QLatin1String(name), QLatin1String(value),
                                      QString::fromUtf8(api.mpv_error_string(rc)))};
        }
    }
    if (const int rc = api.mpv_initialize(handle); rc < 0) {
        api.mpv_terminate_destroy(handle);
        g_liveCores.fetch_sub(1);
        return {nullptr,
                QStringLiteral("mpv could not start: ") + QString::fromUtf8(api.mpv_error_string(rc))};
    }
    return {handle, {}};
}

} // namespace

void MpvCore::setExtraOptions(QList<QPair<QByteArray, QByteArray>> options) {
    extraOptions() = std::move(options);
}

MpvCore::MpvCore(mpv_handle* handle)
    : m_handle(handle) {
    // Started now so ended() hands out a running future that end() later finishes.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    m_ended = promise->future();
    m_endedPromise = promise;
}

MpvCore::~MpvCore() = default;

QCoro::Task<std::shared_ptr<MpvCore>> MpvCore::create() {
    const Created created = co_await QtConcurrent::run(&createCore);
    if (!created.handle)
        throw AppError(created.error);
    // The custom deleter makes dropping the last shared pointer call end instead of delete.
    co_return std::shared_ptr<MpvCore>(new MpvCore(created.handle), &MpvCore::end);
}

int MpvCore::liveCount() {
    return g_liveCores.load();
}

// The last owner may be the render thread; the QObject goes back to its own
// thread and mpv_terminate_destroy, which waits for mpv's threads, to the pool.
void MpvCore::end(MpvCore* core) {
    mpv_handle* handle = core->m_handle;
    auto promise = std::static_pointer_cast<QPromise<void>>(core->m_endedPromise);
    // The handle and promise were copied out first because the core may already be deleted when
    // the pool task runs.
    core->deleteLater();
    QThreadPool::globalInstance()->start([handle, promise] {
        MpvLibrary::api().mpv_terminate_destroy(handle);
        g_liveCores.fetch_sub(1);
        promise->finish();
    });
}

void MpvCore::requestFrame() {
    // Queued so frameReady is emitted on the core's thread whichever thread asks.
    QMetaObject::invokeMethod(this, &MpvCore::frameReady, Qt::QueuedConnection);
}

void MpvCore::postRenderContext(bool attached) {
    QMetaObject::invokeMethod(
        this,
        [this, attached] {
            // Repeated reports of the same state are dropped, so the signal fires only on a
            // change.
            if (m_hasRenderContext == attached)
                return;
            m_hasRenderContext = attached;
            Q_EMIT renderContextChanged(attached);
        },
        Qt::QueuedConnection);
}
