/*
 * epg_parser_native: reads XMLTV guide files (plain or gzip-compressed) off the
 * caller's thread and answers each call with one binary reply message.
 *
 * The library is loaded at run time (QLibrary, dlopen, LoadLibrary); every entry
 * point below has a matching function pointer type for symbol lookup.
 *
 * Calling sequence
 * ----------------
 *   1. epg_native_interface_hash() must equal EPG_NATIVE_INTERFACE_HASH, or the
 *      library and the caller disagree about the wire format: do not use it.
 *   2. buf = epg_native_buffer_new(8); write the arguments (little-endian, see
 *      "Wire format"), growing with epg_native_buffer_resize() as needed.
 *   3. epg_native_dispatch(function, buf, capacity, length, reply, context).
 *      The library owns `buf` from now on, whatever the return value.
 *   4. If dispatch returned EPG_NATIVE_DISPATCH_ACCEPTED, `reply` is called
 *      exactly once, later, on a library thread (never inside dispatch).
 *   5. At exit, epg_native_shutdown() waits for every accepted call's reply.
 *
 *   Every entry point may be called from any thread. Replies of overlapping
 *   calls may arrive concurrently on different library threads.
 *
 * Wire format (little-endian, no padding)
 * ---------------------------------------
 *   bool          1 byte, 0 = false, anything else = true
 *   i32 / i64     two's complement, 4 / 8 bytes
 *   text          i32 byte count, then that many UTF-8 bytes (no terminator)
 *   optional text bool present, then a text only when present
 *   list          i32 element count, then the elements back to back
 *
 * Functions and arguments
 * -----------------------
 *   1 EPG_NATIVE_FN_PARSE_CHANNELS_ONLY
 *       args:    text path
 *       payload: list of EpgChannel { text id, text displayName }
 *   2 EPG_NATIVE_FN_PARSE_FOR_CHANNELS
 *       args:    text path, list of text channelIds, i32 dayHint
 *       payload: list of EpgProgramme { text channelId, text title,
 *                i64 startSeconds, i64 stopSeconds, optional text description,
 *                optional text extra1, optional text extra2 }
 *
 *   Argument texts must be valid UTF-8 and the buffer must hold exactly the
 *   arguments, nothing after them.
 *   `path` is a UTF-8 file path. The file is gzip when its first two bytes are
 *   0x1F 0x8B, plain XML otherwise; the file name does not matter. The XML may
 *   be UTF-8, UTF-16, ISO-8859-1 or US-ASCII and its root must be <tv>; any
 *   XML or gzip error fails the whole call (no partial result).
 *   Records come in file order. Channels without an id and programmes without
 *   channel or a valid start are left out. Function 2 returns only programmes
 *   whose channel is in `channelIds` (exact, case-sensitive match).
 *   `dayHint` (the application sends 7) is accepted and ignored: all programmes
 *   of the requested channels are returned, whatever their dates.
 *
 *   displayName, title and description are the first <display-name>, <title>
 *   and <desc> of their element, trimmed of surrounding white space (empty
 *   displayName / title and absent description when the file has none).
 *   Ids are passed through verbatim.
 *   extra1 and extra2 are reserved and always absent.
 *   Times are seconds since 1970-01-01T00:00:00Z. Time stamps are XMLTV
 *   "YYYYMMDDhhmmss +hhmm" or a shorter prefix (YYYY, YYYYMM, ... YYYYMMDDhhmm),
 *   with an optional zone (+hhmm, -hhmm, +hh, +hh:mm, UTC, GMT, Z); no zone
 *   means UTC. A programme without a valid stop ends where the next programme
 *   of the same channel starts, or at its own start when none follows.
 *
 * Reply message
 * -------------
 *   byte 0 is the kind, the rest depends on it:
 *   0 EPG_NATIVE_REPLY_SUCCESS     the payload of the function
 *   1 EPG_NATIVE_REPLY_FAILED      a text: why the operation failed (missing or
 *                                  unreadable file, malformed XML, truncated
 *                                  gzip, malformed argument buffer, ...)
 *   3 EPG_NATIVE_REPLY_UNEXPECTED  a text: an unexpected native failure
 *                                  (out of memory, internal error)
 *   Every text in a reply is valid UTF-8.
 */
#pragma once

#include <stdint.h>

#if defined(_WIN32)
#if defined(EPG_PARSER_NATIVE_BUILDING)
#define EPG_NATIVE_API __declspec(dllexport)
#else
#define EPG_NATIVE_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define EPG_NATIVE_API __attribute__((visibility("default")))
#else
#define EPG_NATIVE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Hash of the wire format and entry points this header describes. */
#define EPG_NATIVE_INTERFACE_HASH 0xA4068BE0u

#define EPG_NATIVE_FN_PARSE_CHANNELS_ONLY 1
#define EPG_NATIVE_FN_PARSE_FOR_CHANNELS 2

#define EPG_NATIVE_REPLY_SUCCESS 0
#define EPG_NATIVE_REPLY_FAILED 1
#define EPG_NATIVE_REPLY_UNEXPECTED 3

/* Return values of epg_native_dispatch. */
#define EPG_NATIVE_DISPATCH_ACCEPTED 0     /* the reply callback will run exactly once */
#define EPG_NATIVE_DISPATCH_SHUT_DOWN 1    /* epg_native_shutdown was called; no reply */
#define EPG_NATIVE_DISPATCH_NO_REPLY 2     /* `reply` was NULL; no reply */
#define EPG_NATIVE_DISPATCH_NO_RESOURCES 3 /* no worker thread or memory; no reply */

/*
 * Receives the one reply of a call. `message` holds `length` (>= 1) bytes and
 * is valid only until the callback returns: copy what you need. Runs on a
 * library thread; keep it short (copy and post to your own thread) and do not
 * call epg_native_shutdown from it.
 */
typedef void (*epg_native_reply_fn)(void* context, const uint8_t* message, int64_t length);

/* Returns EPG_NATIVE_INTERFACE_HASH of the header the library was built with. */
EPG_NATIVE_API uint32_t epg_native_interface_hash(void);

/*
 * Allocates an argument buffer of `capacity` bytes (0 is allowed). Returns NULL
 * when `capacity` is negative or memory is short. The buffer belongs to the
 * caller until it is passed to epg_native_dispatch or epg_native_buffer_free.
 */
EPG_NATIVE_API uint8_t* epg_native_buffer_new(int32_t capacity);

/*
 * Grows or shrinks a buffer from epg_native_buffer_new to `new_capacity`
 * bytes, keeping its contents like realloc; `buffer` may be NULL. Returns the
 * possibly moved buffer, or NULL when `new_capacity` is negative or memory is
 * short; then `buffer` is untouched and still the caller's.
 */
EPG_NATIVE_API uint8_t* epg_native_buffer_resize(uint8_t* buffer, int32_t new_capacity);

/* Frees a buffer that was not handed to epg_native_dispatch; NULL is ignored. */
EPG_NATIVE_API void epg_native_buffer_free(uint8_t* buffer);

/*
 * Starts function `function` (EPG_NATIVE_FN_*) on the first `length` bytes of
 * `buffer` (allocated with `capacity` bytes by epg_native_buffer_new/resize).
 * Takes ownership of `buffer` in every case. Returns at once; the work runs on
 * library threads, and calls may overlap freely, each answered on its own
 * callback with its own `context`. A malformed buffer, a bad length or an
 * unknown function number is answered with a reply of kind
 * EPG_NATIVE_REPLY_FAILED, not rejected here.
 */
EPG_NATIVE_API int32_t epg_native_dispatch(int32_t function, uint8_t* buffer, int32_t capacity,
                                           int32_t length, epg_native_reply_fn reply, void* context);

/*
 * Refuses new calls, waits until every accepted call has been answered and
 * stops the library's threads. Idempotent; final for the process. Called from a
 * reply callback it only refuses new calls and returns without waiting.
 */
EPG_NATIVE_API void epg_native_shutdown(void);

/* Pointer types for run-time symbol lookup, named after the entry points. */
typedef uint32_t (*epg_native_interface_hash_fn)(void);
typedef uint8_t* (*epg_native_buffer_new_fn)(int32_t capacity);
typedef uint8_t* (*epg_native_buffer_resize_fn)(uint8_t* buffer, int32_t new_capacity);
typedef void (*epg_native_buffer_free_fn)(uint8_t* buffer);
typedef int32_t (*epg_native_dispatch_fn)(int32_t function, uint8_t* buffer, int32_t capacity, int32_t length,
                                          epg_native_reply_fn reply, void* context);
typedef void (*epg_native_shutdown_fn)(void);

#ifdef __cplusplus
}
#endif
