/*
 * Loads libVLC at run time and resolves each function named in QUORVEL_VLC_FUNCTIONS. Before
 * loading, it may point VLC_PLUGIN_PATH at a bundled plug-in directory. Unlike the mpv loader
 * there is no version check; the version is only logged. Any failure throws AppError and leaves
 * the globals untouched, so a later call can try again.
 */
#include "vlc_library.h"

#include "shell/app_error.h"
#include "shell/logger_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {

VlcApi g_api;
bool g_initialized = false;

} // namespace

QString VlcLibrary::defaultLibraryName() {
#ifdef Q_OS_WIN
    return QStringLiteral("libvlc");
#else
    return QStringLiteral("libvlc.so.5");
#endif
}

void VlcLibrary::initialize(const QString& libraryName) {
    if (g_initialized)
        return;
    // A bundled plug-in directory beside the executable wins over the system one.
    const QString bundled = QCoreApplication::applicationDirPath() + QStringLiteral("/plugins");
    // Applied only when the bundled directory exists and the variable is not already set, so a
    // value set in the environment wins. It is set before the library is loaded and before any
    // instance can be made.
    if (QDir(bundled).exists() && !qEnvironmentVariableIsSet("VLC_PLUGIN_PATH"))
        qputenv("VLC_PLUGIN_PATH", QDir::toNativeSeparators(bundled).toLocal8Bit());

    QLibrary library(libraryName);
    if (!library.load())
        throw AppError(QStringLiteral("Failed to load ") + libraryName + QStringLiteral(": ") +
                       library.errorString());

    VlcApi api;
    QStringList missing;
#define QUORVEL_RESOLVE(name)                                                                                \
    api.name = reinterpret_cast<decltype(api.name)>(library.resolve(#name));                                 \
    if (!api.name)                                                                                           \
        missing.append(QStringLiteral(#name));
    // Every name is tried before failing, so the error lists all missing symbols together.
    QUORVEL_VLC_FUNCTIONS(QUORVEL_RESOLVE)
#undef QUORVEL_RESOLVE
    if (!missing.isEmpty())
        throw AppError(libraryName + QStringLiteral(" lacks ") + missing.join(QStringLiteral(", ")));

    // Published only after every symbol has resolved.
    g_api = api;
    g_initialized = true;
    LoggerService::i(QStringLiteral("[VLC] libVLC loaded, version ") +
                     QString::fromUtf8(api.libvlc_get_version()));
}

bool VlcLibrary::isInitialized() {
    return g_initialized;
}

const VlcApi& VlcLibrary::api() {
    // The precondition is checked only in debug builds.
    Q_ASSERT(g_initialized);
    return g_api;
}
