/* A stand-in for the MP4 library that reports what it was given and counts
 * the buffers it hands out. The input selects the outcome:
 *   "status:N"     return status N and leave the cells alone
 *   "empty"        return 0 and leave the cells alone
 *   "zero-length"  return 0 with a buffer of length 0
 *   anything else  return 0; decrypt answers "n=COUNT;" + "KEYID=KEY;" per
 *                  key + the input, split answers "option=N;" + the input. */
#include "mp4decrypt_ffi.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int g_live_buffers = 0;

MP4DECRYPT_FFI_API int fake_mp4_live_buffers(void) {
    return g_live_buffers;
}

static uint8_t* allocate(size_t size) {
    uint8_t* buffer = malloc(size ? size : 1);
    if (buffer)
        ++g_live_buffers;
    return buffer;
}

static int starts_with(const uint8_t* input, size_t size, const char* prefix) {
    size_t length = strlen(prefix);
    return size >= length && memcmp(input, prefix, length) == 0;
}

/* -1: the input asks for an ordinary answer. */
static int32_t scripted(const uint8_t* input, size_t size, uint8_t** output, size_t* output_size) {
    if (starts_with(input, size, "status:")) {
        char digits[16] = {0};
        memcpy(digits, input + 7, size - 7 < sizeof digits - 1 ? size - 7 : sizeof digits - 1);
        return (int32_t)atoi(digits);
    }
    if (size == 5 && starts_with(input, size, "empty"))
        return 0;
    if (size == 11 && starts_with(input, size, "zero-length")) {
        *output = allocate(0);
        *output_size = 0;
        return 0;
    }
    return -1;
}

static int32_t answer(const char* head, size_t head_size, const uint8_t* input, size_t size, uint8_t** output,
                      size_t* output_size) {
    *output = allocate(head_size + size);
    memcpy(*output, head, head_size);
    memcpy(*output + head_size, input, size);
    *output_size = head_size + size;
    return 0;
}

MP4DECRYPT_FFI_API int32_t mp4_decrypt_memory(const uint8_t* input, size_t input_size, uint8_t** output,
                                              size_t* output_size, const Mp4DecryptKeyNative* keys,
                                              int32_t key_count) {
    char head[4096];
    int used;
    int32_t status = scripted(input, input_size, output, output_size);
    if (status >= 0)
        return status;
    used = snprintf(head, sizeof head, "n=%d;", (int)key_count);
    for (int32_t i = 0; i < key_count && used < (int)sizeof head; ++i)
        used += snprintf(head + used, sizeof head - (size_t)used, "%s=%s;", keys[i].key_id, keys[i].key);
    if (used >= (int)sizeof head)
        used = (int)sizeof head - 1;
    return answer(head, (size_t)used, input, input_size, output, output_size);
}

MP4DECRYPT_FFI_API int32_t mp4_split_memory(const uint8_t* input, size_t input_size, uint8_t** output,
                                            size_t* output_size, uint32_t options) {
    char head[32];
    int used;
    int32_t status = scripted(input, input_size, output, output_size);
    if (status >= 0)
        return status;
    used = snprintf(head, sizeof head, "option=%u;", (unsigned)options);
    return answer(head, (size_t)used, input, input_size, output, output_size);
}

MP4DECRYPT_FFI_API void mp4_free_buffer(uint8_t* buffer) {
    if (buffer)
        --g_live_buffers;
    free(buffer);
}
