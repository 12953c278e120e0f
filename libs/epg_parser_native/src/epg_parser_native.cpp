/*
 * Implements the exported C entry points. Argument buffers come from malloc, so the dispatcher can
 * release them with std::free. dispatch and shutdown forward to the process-wide CallDispatcher,
 * and every C++ exception is stopped at this boundary.
 */
#include "epg_parser_native.h"

#include "call_dispatcher.h"
#include "interface_hash.h"

#include <cstdlib>

// Fails the build when the computed interface hash and the header constant differ, so
// epg_native_interface_hash cannot report a wire format the code no longer speaks.
static_assert(epg_native::kInterfaceHash == EPG_NATIVE_INTERFACE_HASH,
              "the boundary changed: set EPG_NATIVE_INTERFACE_HASH in the public header to the new hash");

extern "C" {

EPG_NATIVE_API uint32_t epg_native_interface_hash(void) {
    return EPG_NATIVE_INTERFACE_HASH;
}

EPG_NATIVE_API uint8_t* epg_native_buffer_new(int32_t capacity) {
    if (capacity < 0) {
        return nullptr;
    }
    // Never hand out NULL for a valid request: malloc(0) may.
    return static_cast<uint8_t*>(std::malloc(capacity > 0 ? static_cast<size_t>(capacity) : 1));
}

EPG_NATIVE_API uint8_t* epg_native_buffer_resize(uint8_t* buffer, int32_t new_capacity) {
    if (new_capacity < 0) {
        return nullptr;
    }
    // A new capacity of 0 becomes 1, so realloc is never asked for zero bytes and never frees the
    // block. A NULL buffer makes realloc act like malloc, and on failure realloc leaves the old
    // block in place.
    return static_cast<uint8_t*>(
        std::realloc(buffer, new_capacity > 0 ? static_cast<size_t>(new_capacity) : 1));
}

EPG_NATIVE_API void epg_native_buffer_free(uint8_t* buffer) {
    std::free(buffer);
}

EPG_NATIVE_API int32_t epg_native_dispatch(int32_t function, uint8_t* buffer, int32_t capacity,
                                           int32_t length, epg_native_reply_fn reply, void* context) {
    // Without a callback the call could never be answered, so the buffer is released here instead
    // of being queued.
    if (reply == nullptr) {
        std::free(buffer);
        return EPG_NATIVE_DISPATCH_NO_REPLY;
    }
    try {
        return epg_native::CallDispatcher::instance().submit(
            {function, buffer, capacity, length, reply, context});
    } catch (...) {
        // The dispatcher itself could not be created.
        std::free(buffer);
        return EPG_NATIVE_DISPATCH_NO_RESOURCES;
    }
}

EPG_NATIVE_API void epg_native_shutdown(void) {
    try {
        epg_native::CallDispatcher::instance().shutdown();
    } catch (...) {
        // Nothing useful remains to do at shutdown.
    }
}

} // extern "C"
