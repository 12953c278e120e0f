/* A stand-in for the guide library with scripted replies, built twice: with
 * the right interface hash and with a stale one. Functions 1 and 2 echo their
 * argument bytes after a success kind byte; function 99 replies with the
 * bytes of its one byte-list argument; a negative function number is refused. Replies
 * come from a thread of their own, as the real library's do. */
#include "epg_parser_native.h"

#include <pthread.h>
#include <stdlib.h>
#include <string.h>

#ifndef FAKE_HASH
#define FAKE_HASH EPG_NATIVE_INTERFACE_HASH
#endif

struct call {
    uint8_t* message;
    int64_t length;
    epg_native_reply_fn reply;
    void* context;
};

static void* answer(void* arg) {
    struct call* c = arg;
    c->reply(c->context, c->message, c->length);
    free(c->message);
    free(c);
    return NULL;
}

EPG_NATIVE_API uint32_t epg_native_interface_hash(void) {
    return FAKE_HASH;
}

EPG_NATIVE_API uint8_t* epg_native_buffer_new(int32_t capacity) {
    return capacity < 0 ? NULL : malloc(capacity ? (size_t)capacity : 1);
}

EPG_NATIVE_API uint8_t* epg_native_buffer_resize(uint8_t* buffer, int32_t capacity) {
    return capacity < 0 ? NULL : realloc(buffer, capacity ? (size_t)capacity : 1);
}

EPG_NATIVE_API void epg_native_buffer_free(uint8_t* buffer) {
    free(buffer);
}

EPG_NATIVE_API int32_t epg_native_dispatch(int32_t function, uint8_t* buffer, int32_t capacity,
                                           int32_t length, epg_native_reply_fn reply, void* context) {
    (void)capacity;
    if (function < 0) {
        free(buffer);
        return EPG_NATIVE_DISPATCH_NO_RESOURCES;
    }
    struct call* c = malloc(sizeof *c);
    if (function == 99) {
        int32_t count = 0;
        memcpy(&count, buffer, 4);
        c->length = count;
        c->message = malloc((size_t)count + 1);
        memcpy(c->message, buffer + 4, (size_t)count);
    } else {
        c->length = length + 1;
        c->message = malloc((size_t)c->length);
        c->message[0] = 0;
        memcpy(c->message + 1, buffer, (size_t)length);
    }
    free(buffer);
    c->reply = reply;
    c->context = context;
    pthread_t thread;
    pthread_create(&thread, NULL, answer, c);
    pthread_detach(thread);
    return EPG_NATIVE_DISPATCH_ACCEPTED;
}

EPG_NATIVE_API void epg_native_shutdown(void) {}
