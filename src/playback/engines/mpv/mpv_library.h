/*
 * Declares the table of libmpv function pointers that MpvLibrary fills at run time, and the static
 * entry points that manage it. One X-macro list names each function once. The struct expands that
 * list into one pointer field per function, and the loader expands it again to resolve each symbol
 * by the same name. Callers must run initialize() before api(). isInitialized() lets them check
 * without triggering the assertion.
 */
#pragma once

#include <QString>
#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

// libmpv is loaded at run time, so a machine without it gets a clear message
// at start-up instead of a loader failure, and the engine code calls it
// through this table.
struct MpvApi {
// Adding a name here adds both the field and its lookup. The name must be declared in the included
// mpv headers, since its type comes from decltype(&::name). It must also be exported by the
// library, or initialize() throws and lists it.
#define QUORVEL_MPV_FUNCTIONS(X)                                                                             \
    X(mpv_client_api_version)                                                                                \
    X(mpv_error_string)                                                                                      \
    X(mpv_free)                                                                                              \
    X(mpv_free_node_contents)                                                                                \
    X(mpv_create)                                                                                            \
    X(mpv_initialize)                                                                                        \
    X(mpv_terminate_destroy)                                                                                 \
    X(mpv_set_option)                                                                                        \
    X(mpv_set_option_string)                                                                                 \
    X(mpv_command)                                                                                           \
    X(mpv_command_async)                                                                                     \
    X(mpv_set_property)                                                                                      \
    X(mpv_set_property_string)                                                                               \
    X(mpv_set_property_async)                                                                                \
    X(mpv_get_property)                                                                                      \
    X(mpv_get_property_string)                                                                               \
    X(mpv_observe_property)                                                                                  \
    X(mpv_request_log_messages)                                                                              \
    X(mpv_wait_event)                                                                                        \
    X(mpv_wakeup)                                                                                            \
    X(mpv_set_wakeup_callback)                                                                               \
    X(mpv_render_context_create)                                                                             \
    X(mpv_render_context_set_update_callback)                                                                \
    X(mpv_render_context_update)                                                                             \
    X(mpv_render_context_render)                                                                             \
    X(mpv_render_context_report_swap)                                                                        \
    X(mpv_render_context_free)
// Each field takes the exact pointer type of the header's declaration, so a call through the table
// is type-checked like a direct call. Every field starts null.
#define QUORVEL_DECLARE(name) decltype(&::name) name = nullptr;
    QUORVEL_MPV_FUNCTIONS(QUORVEL_DECLARE)
#undef QUORVEL_DECLARE
};

// Static-only: the deleted constructor keeps it from being instantiated, and all state lives in
// globals in the source file.
class MpvLibrary {
public:
    MpvLibrary() = delete;

    // The platform's file name of libmpv (major version 2).
    static QString defaultLibraryName();

    // Loads the library once per process and resolves every function.
    // Throws AppError naming the library and the loader's reason.
    static void initialize(const QString& libraryName = defaultLibraryName());

    // Stays false after a failed initialize(), since the state is set only on full success.
    static bool isInitialized();

    // Only after initialize() succeeded.
    static const MpvApi& api();
};
