/*
 * Loads the native guide library into a process-wide table of entry points and carries calls
 * across its boundary. initialize() resolves and checks every entry point before publishing the
 * table in g_library, so a failed load leaves the bridge uninitialised. Argument buffers come from
 * the library's own allocator and are handed over on dispatch. Each call creates a one-shot
 * promise that onReply fills and deletes on a library thread while the coroutine awaits its
 * future. Replies start with a kind byte, which checkReply turns into success or an AppError
 * before the typed calls decode from offset 1.
 */
#include "epg_bridge.h"

#include "epg_parser_native.h"
#include "shell/app_error.h"
#include "wire_reader.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QLibrary>
#include <QPromise>
#include <memory>

namespace bridge {

namespace {

// Entry points resolved from one loaded library; every pointer is set before the table is
// published, so no user ever sees a null one.
struct Library {
    std::unique_ptr<QLibrary> library;
    epg_native_buffer_new_fn bufferNew = nullptr;
    epg_native_buffer_resize_fn bufferResize = nullptr;
    epg_native_buffer_free_fn bufferFree = nullptr;
    epg_native_dispatch_fn dispatch = nullptr;
    epg_native_shutdown_fn shutdown = nullptr;
};

// Written once by initialize() on the calling thread, read-only afterwards.
Library* g_library = nullptr;

// Throws instead of returning null, so initialize() stops at the first missing symbol with the
// loader's error text.
template <typename Fn>
Fn resolve(QLibrary& library, const char* symbol) {
    auto fn = reinterpret_cast<Fn>(library.resolve(symbol));
    if (!fn)
        throw AppError(QStringLiteral("Native EPG library has no entry point ") + QLatin1String(symbol) +
                       QStringLiteral(": ") + library.errorString());
    return fn;
}

// Plain functions rather than capturing lambdas, because WireWriter::Allocator holds bare function
// pointers; they reach the library through g_library and are only usable after initialize().
uint8_t* allocate(int32_t capacity) {
    return g_library->bufferNew(capacity);
}
uint8_t* reallocate(uint8_t* buffer, int32_t capacity) {
    return g_library->bufferResize(buffer, capacity);
}
void freeBuffer(uint8_t* buffer) {
    g_library->bufferFree(buffer);
}

// The reply port: runs on a library thread, copies and completes.
void onReply(void* context, const uint8_t* message, int64_t length) {
    // context is the promise created in call(); the message is copied because its bytes belong to
    // the library, and deleting the promise after finish() is fine since the awaiting QFuture
    // shares its state.
    auto* port = static_cast<QPromise<QByteArray>*>(context);
    port->addResult(QByteArray(reinterpret_cast<const char*>(message), qsizetype(length)));
    port->finish();
    delete port;
}

void shutdownLibrary() {
    if (g_library)
        g_library->shutdown();
}

AppError notInitialized() {
    return AppError(QStringLiteral("The native EPG bridge is not initialized"));
}

} // namespace

void EpgBridge::initialize(const QString& library) {
    if (g_library)
        throw AppError(QStringLiteral("The native EPG bridge is already initialized"));
    auto loaded = std::make_unique<Library>();
    loaded->library = std::make_unique<QLibrary>(library);
    if (!loaded->library->load())
        throw AppError(QStringLiteral("Failed to load the native EPG library: ") +
                       loaded->library->errorString());
    // The hash is checked before any other symbol is resolved, so a library built for another
    // interface is rejected with both hashes in hex rather than failing later on a mismatched
    // entry point.
    const auto hash = resolve<epg_native_interface_hash_fn>(*loaded->library, "epg_native_interface_hash");
    const uint32_t found = hash();
    if (found != EPG_NATIVE_INTERFACE_HASH)
        throw AppError(
            QStringLiteral("Native EPG library is out of sync with the application: interface hash "
                           "0x%1, expected 0x%2")
                .arg(found, 8, 16, QLatin1Char('0'))
                .arg(uint32_t(EPG_NATIVE_INTERFACE_HASH), 8, 16, QLatin1Char('0')));
    loaded->bufferNew = resolve<epg_native_buffer_new_fn>(*loaded->library, "epg_native_buffer_new");
    loaded->bufferResize = resolve<epg_native_buffer_resize_fn>(*loaded->library, "epg_native_buffer_resize");
    loaded->bufferFree = resolve<epg_native_buffer_free_fn>(*loaded->library, "epg_native_buffer_free");
    loaded->dispatch = resolve<epg_native_dispatch_fn>(*loaded->library, "epg_native_dispatch");
    loaded->shutdown = resolve<epg_native_shutdown_fn>(*loaded->library, "epg_native_shutdown");
    g_library = loaded.release(); // stays loaded until the process ends
    // Let running calls answer before the application's objects go away.
    qAddPostRoutine(shutdownLibrary);
}

bool EpgBridge::isInitialized() {
    return g_library != nullptr;
}

WireWriter EpgBridge::argumentWriter() {
    if (!g_library)
        throw notInitialized();
    // Eight bytes to start; the writer grows the buffer through the library's resize as arguments
    // are written.
    return WireWriter({allocate, reallocate, freeBuffer}, 8);
}

void EpgBridge::checkReply(const QByteArray& reply) {
    // An empty reply maps to -1, so it lands in the default branch instead of reading a byte that
    // is not there.
    const int kind = reply.isEmpty() ? -1 : uint8_t(reply[0]);
    switch (kind) {
    case EPG_NATIVE_REPLY_SUCCESS:
        return;
    case EPG_NATIVE_REPLY_FAILED:
    case EPG_NATIVE_REPLY_UNEXPECTED: {
        // Failure replies carry one length-prefixed UTF-8 text after the kind byte.
        WireReader reader(QByteArrayView(reply).sliced(1));
        throw AppError(reader.readText());
    }
    default:
        throw AppError(QStringLiteral("Unsupported message (action=") + QString::number(kind) + u')');
    }
}

QCoro::Task<QByteArray> EpgBridge::call(int32_t function, WireWriter arguments) {
    if (!g_library)
        throw notInitialized();
    // The promise lives on the heap because onReply deletes it on a library thread; the future is
    // taken here, while the promise is certainly still alive.
    auto* port = new QPromise<QByteArray>();
    port->start();
    const QFuture<QByteArray> reply = port->future();
    // After release() the writer owns nothing, so the buffer passes to the library and the
    // writer's destructor will not free it.
    const WireWriter::Buffer buffer = arguments.release();
    const int32_t status =
        g_library->dispatch(function, buffer.data, buffer.capacity, buffer.length, onReply, port);
    if (status != EPG_NATIVE_DISPATCH_ACCEPTED) {
        delete port; // no reply will come
        throw AppError(QStringLiteral("Native EPG library refused the call (status %1)").arg(status));
    }
    // checkReply throws for every kind but success, so any message that gets past it is a success
    // reply.
    QByteArray message = co_await reply;
    checkReply(message);
    co_return message;
}

QCoro::Task<QList<EpgChannel>> EpgBridge::parseEpgChannelsOnly(QString path) {
    WireWriter arguments = argumentWriter();
    arguments.writeText(path);
    const QByteArray reply = co_await call(kCrateApiParseEpgChannelsOnly, std::move(arguments));
    // Offset 1 skips the kind byte that call() already checked.
    WireReader reader(QByteArrayView(reply).sliced(1));
    co_return reader.readChannelList();
}

QCoro::Task<QByteArray> EpgBridge::parseEpgForChannelsReply(QString path, QStringList channelIds,
                                                            int32_t days) {
    WireWriter arguments = argumentWriter();
    arguments.writeText(path);
    arguments.writeTextList(channelIds);
    arguments.writeInt32(days);
    co_return co_await call(kCrateApiParseEpgForChannels, std::move(arguments));
}

QCoro::Task<QList<EpgProgramme>> EpgBridge::parseEpgForChannels(QString path, QStringList channelIds,
                                                                int32_t days) {
    const QByteArray reply = co_await parseEpgForChannelsReply(std::move(path), std::move(channelIds), days);
    WireReader reader(QByteArrayView(reply).sliced(1));
    co_return reader.readProgrammeList();
}

} // namespace bridge
