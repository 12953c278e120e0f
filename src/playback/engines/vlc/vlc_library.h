/*
 * Declares the table of libVLC entry points the VLC engine calls and a static-only holder that
 * loads libVLC at run time and hands that table out. One macro lists every function the engine
 * uses. Expanding it with QUORVEL_DECLARE gives one pointer field per name, typed from that
 * function's own declaration in vlc/vlc.h. Callers check isInitialized or run initialize before
 * relying on api(); the controller refuses to create a core while the library is not loaded.
 */
#pragma once

#include <QString>
#include <vlc/vlc.h>

// libVLC is loaded at run time; the engine calls it through this table.
struct VlcApi {
// Adding a libVLC call to the engine means adding its name to this list. Each name must be a
// function declared in vlc/vlc.h, because its field's type is taken from that declaration.
#define QUORVEL_VLC_FUNCTIONS(X)                                                                             \
    X(libvlc_get_version)                                                                                    \
    X(libvlc_errmsg)                                                                                         \
    X(libvlc_new)                                                                                            \
    X(libvlc_release)                                                                                        \
    X(libvlc_media_new_location)                                                                             \
    X(libvlc_media_add_option)                                                                               \
    X(libvlc_media_release)                                                                                  \
    X(libvlc_media_player_new)                                                                               \
    X(libvlc_media_player_release)                                                                           \
    X(libvlc_media_player_set_media)                                                                         \
    X(libvlc_media_player_play)                                                                              \
    X(libvlc_media_player_stop)                                                                              \
    X(libvlc_media_player_get_time)                                                                          \
    X(libvlc_media_player_get_length)                                                                        \
    X(libvlc_media_player_set_time)                                                                          \
    X(libvlc_media_player_event_manager)                                                                     \
    X(libvlc_event_attach)                                                                                   \
    X(libvlc_video_set_callbacks)                                                                            \
    X(libvlc_video_set_format_callbacks)                                                                     \
    X(libvlc_video_get_size)                                                                                 \
    X(libvlc_audio_set_volume)                                                                               \
    X(libvlc_audio_get_volume)                                                                               \
    X(libvlc_audio_get_track_description)                                                                    \
    X(libvlc_audio_get_track)                                                                                \
    X(libvlc_audio_set_track)                                                                                \
    X(libvlc_video_get_track_description)                                                                    \
    X(libvlc_video_get_track)                                                                                \
    X(libvlc_video_set_track)                                                                                \
    X(libvlc_video_get_spu_description)                                                                      \
    X(libvlc_video_get_spu)                                                                                  \
    X(libvlc_video_set_spu)                                                                                  \
    X(libvlc_track_description_list_release)
// decltype(&::name) copies the exact signature, so a call through the table is type-checked like a
// direct call. For example, libvlc_new gets the type libvlc_instance_t* (*)(int, const char*
// const*). Each field starts as nullptr.
#define QUORVEL_DECLARE(name) decltype(&::name) name = nullptr;
    // Expanding the list here declares the fields in the listed order.
    QUORVEL_VLC_FUNCTIONS(QUORVEL_DECLARE)
#undef QUORVEL_DECLARE
};

// Has only static members, so the loaded library and its table are shared by the whole process
// rather than owned by any object.
class VlcLibrary {
public:
    // Deleting the constructor leaves the static members as the only way to use the class.
    VlcLibrary() = delete;

    // Supplies the default argument of initialize.
    static QString defaultLibraryName();

    // Loads libVLC once per process; its plug-ins are looked up beside the
    // executable first ("plugins"), then where the system keeps them.
    // Throws AppError when the library cannot be loaded.
    static void initialize(const QString& libraryName = defaultLibraryName());

    // Lets callers test whether the library is loaded without triggering the AppError that
    // initialize throws on failure.
    static bool isInitialized();
    // The controller reaches this table only after its initialize has confirmed isInitialized,
    // because every other controller path first needs a core.
    static const VlcApi& api();
};
