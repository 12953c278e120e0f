/* The public header compiled as C, and one call through it from C. */
#include "epg_parser_native.h"

#include <stdio.h>
#include <string.h>

/* Filled by on_reply; main reads it only after epg_native_shutdown has returned. */
static struct {
    int replies;
    uint8_t message[256];
    int64_t length;
} g_reply;

static void on_reply(void* context, const uint8_t* message, int64_t length) {
    (void)context;
    ++g_reply.replies;
    /* A message longer than 256 bytes is counted but not stored, so the length comparison in main
       then fails. */
    if (length <= (int64_t)sizeof g_reply.message) {
        memcpy(g_reply.message, message, (size_t)length);
        g_reply.length = length;
    }
}

/* Appends value as four little-endian bytes. It doubles the buffer through the library's resize
   until four bytes fit. It returns 0 if a resize fails, and *buffer then still holds the old
   buffer. */
static int write_i32(uint8_t** buffer, int32_t* capacity, int32_t* length, int32_t value) {
    int i;
    while (*capacity - *length < 4) {
        uint8_t* grown = epg_native_buffer_resize(*buffer, *capacity * 2);
        if (grown == NULL) {
            return 0;
        }
        *buffer = grown;
        *capacity *= 2;
    }
    for (i = 0; i < 4; ++i) {
        (*buffer)[*length + i] = (uint8_t)((uint32_t)value >> (8 * i));
    }
    *length += 4;
    return 1;
}

/* Writes text as a 32-bit byte length followed by its bytes with no terminator, which is how the
   dispatched call reads the path argument. */
static int write_text(uint8_t** buffer, int32_t* capacity, int32_t* length, const char* text) {
    const int32_t size = (int32_t)strlen(text);
    if (!write_i32(buffer, capacity, length, size)) {
        return 0;
    }
    while (*capacity - *length < size) {
        uint8_t* grown = epg_native_buffer_resize(*buffer, *capacity * 2);
        if (grown == NULL) {
            return 0;
        }
        *buffer = grown;
        *capacity *= 2;
    }
    memcpy(*buffer + *length, text, (size_t)size);
    *length += size;
    return 1;
}

int main(int argc, char** argv) {
    /* The expected reply is the success kind byte, a count of 1, then id "c1" and name "One", each
       as a little-endian 32-bit length followed by its bytes. */
    static const uint8_t expected[] = {
        EPG_NATIVE_REPLY_SUCCESS, 1, 0, 0, 0, 2, 0, 0, 0, 'c', '1', 3, 0, 0, 0, 'O', 'n', 'e'};
    /* Taking the addresses into the header's function pointer types checks that the exported
       functions match those declarations when compiled as C. */
    epg_native_interface_hash_fn hash = &epg_native_interface_hash;
    epg_native_dispatch_fn dispatch = &epg_native_dispatch;
    uint8_t* buffer;
    int32_t capacity = 8;
    int32_t length = 0;
    FILE* file;

    if (argc < 2 || hash() != EPG_NATIVE_INTERFACE_HASH) {
        fprintf(stderr, "usage: c_api_test FIXTURE, or interface hash mismatch\n");
        return 1;
    }
    file = fopen(argv[1], "wb");
    if (file == NULL) {
        return 1;
    }
    fputs("<tv><channel id=\"c1\"><display-name>One</display-name></channel></tv>", file);
    fclose(file);

    buffer = epg_native_buffer_new(capacity);
    if (buffer == NULL || !write_text(&buffer, &capacity, &length, argv[1])) {
        return 1;
    }
    /* Both capacity and length describe the buffer, so the library can check the written length
       against the space it has. */
    if (dispatch(EPG_NATIVE_FN_PARSE_CHANNELS_ONLY, buffer, capacity, length, on_reply, NULL) !=
        EPG_NATIVE_DISPATCH_ACCEPTED) {
        fprintf(stderr, "call refused\n");
        return 1;
    }
    epg_native_shutdown(); /* waits for the reply */
    if (g_reply.replies != 1 || g_reply.length != (int64_t)sizeof expected ||
        memcmp(g_reply.message, expected, sizeof expected) != 0) {
        fprintf(stderr, "unexpected reply (%d replies, %lld bytes)\n", g_reply.replies,
                (long long)g_reply.length);
        return 1;
    }
    /* After shutdown, dispatch must refuse even this trivial call with SHUT_DOWN instead of
       accepting it. */
    if (dispatch(1, epg_native_buffer_new(8), 8, 0, on_reply, NULL) != EPG_NATIVE_DISPATCH_SHUT_DOWN) {
        fprintf(stderr, "call accepted after shutdown\n");
        return 1;
    }
    return 0;
}
