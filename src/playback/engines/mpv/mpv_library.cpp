/*
 * Loads libmpv at run time with QLibrary, looks up each function named in QUORVEL_MPV_FUNCTIONS by
 * its symbol name, and checks the library's client API major version against the headers it was
 * built with. Only when all of that succeeds is the table copied into the file-local globals and
 * the flag set. Any failure throws AppError and leaves the globals untouched, so a later
 * initialize() call can try again.
 */
#include "mpv_library.h"

#include "shell/app_error.h"
#include "shell/logger_service.h"

#include <QLibrary>

namespace {

// Holds null pointers until a load fully succeeds.
MpvApi g_api;
bool g_initialized = false;

} // namespace

QString MpvLibrary::defaultLibraryName() {
#ifdef Q_OS_WIN
    return QStringLiteral("libmpv-2");
#else
    return QStringLiteral("libmpv.so.2");
#endif
}

void MpvLibrary::initialize(const QString& libraryName) {
    if (g_initialized)
        return;
    // QLibrary does not unload the library when this local object is destroyed, so the resolved
    // pointers stay valid after initialize() returns.
    QLibrary library(libraryName);
    if (!library.load())
        throw AppError(QStringLiteral("Failed to load ") + libraryName + QStringLiteral(": ") +
                       library.errorString());

    MpvApi api;
    QStringList missing;
// Every name is tried before failing, so one error lists every missing symbol rather than only the
// first.
#define QUORVEL_RESOLVE(name)                                                                                \
    api.name = reinterpret_cast<decltype(api.name)>(library.resolve(#name));                                 \
    if (!api.name)                                                                                           \
        missing.append(QStringLiteral(#name));
    QUORVEL_MPV_FUNCTIONS(QUORVEL_RESOLVE)
#undef QUORVEL_RESOLVE
    if (!missing.isEmpty())
        throw AppError(libraryName + QStringLiteral(" lacks ") + missing.join(QStringLiteral(", ")));

    // mpv packs the major version into the high 16 bits and the minor into the low 16. Only the
    // major part must match. For example, 0x00020005 reads as 2.5 and is accepted by 2.x headers,
    // while 1.x is rejected.
    const unsigned long version = api.mpv_client_api_version();
    if (version >> 16 != MPV_CLIENT_API_VERSION >> 16)
        throw AppError(libraryName + QStringLiteral(" has client API %1.%2, expected %3.x")
                                         .arg(version >> 16)
                                         .arg(version & 0xffff)
                                         .arg(MPV_CLIENT_API_VERSION >> 16));
    // Published only after every check, so isInitialized() never reports a partly filled table.
    g_api = api;
    g_initialized = true;
    LoggerService::i(QStringLiteral("[MediaKit] libmpv loaded, client API %1.%2")
                         .arg(version >> 16)
                         .arg(version & 0xffff));
}

bool MpvLibrary::isInitialized() {
    return g_initialized;
}

const MpvApi& MpvLibrary::api() {
    // The precondition is checked only in debug builds.
    Q_ASSERT(g_initialized);
    return g_api;
}
