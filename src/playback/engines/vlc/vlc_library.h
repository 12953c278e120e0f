#pragma once

#include <QString>
#include <vlc/vlc.h>

// libVLC is loaded at run time; the engine calls it through this table.
struct VlcApi {
#define QUORVEL_VLC_FUNCTIONS(X)                                                                             \
    X(libvlc_get_version)                                                                                    \
    X(libvlc_errmsg)                                                                                         \
    X(libvlc_new)                                                                                            \
    X(libvlc_release)
#define QUORVEL_DECLARE(name) decltype(&::name) name = nullptr;
    QUORVEL_VLC_FUNCTIONS(QUORVEL_DECLARE)
#undef QUORVEL_DECLARE
};

class VlcLibrary {
public:
    VlcLibrary() = delete;

    static QString defaultLibraryName();

    // Loads libVLC once per process; its plug-ins are looked up beside the
    // executable first ("plugins"), then where the system keeps them.
    // Throws AppError when the library cannot be loaded.
    static void initialize(const QString& libraryName = defaultLibraryName());

    static bool isInitialized();
    static const VlcApi& api();
};
