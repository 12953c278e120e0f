/* The header compiles as C and its layout is what a foreign-function caller
   assumes: two pointers per key, status codes, output ownership. */

#include "mp4decrypt_ffi.h"

#include <stdio.h>
#include <string.h>

static int failures = 0;

#define C_CHECK(condition)                                                                                   \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            ++failures;                                                                                      \
            fprintf(stderr, "%s:%d: CHECK(%s) failed\n", __FILE__, __LINE__, #condition);                    \
        }                                                                                                    \
    } while (0)

/* ftyp, an empty moov, then a media segment of moof + mdat. */
static const uint8_t kPair[] = {
    0,   0,   0, 16, 'f', 't', 'y', 'p', 'i', 's', 'o', '6', 0, 0,  0,   0,   0,   0,   0, 8, 'm', 'o',
    'o', 'v', 0, 0,  0,   8,   'm', 'o', 'o', 'f', 0,   0,   0, 12, 'm', 'd', 'a', 't', 1, 2, 3,   4,
};

int main(void) {
    Mp4DecryptMemoryFn decrypt_fn = mp4_decrypt_memory;
    Mp4SplitMemoryFn split_fn = mp4_split_memory;
    Mp4FreeBufferFn free_fn = mp4_free_buffer;
    Mp4DecryptKeyNative keys[2] = {{"1", "00112233445566778899aabbccddeeff"}, {"1", "short"}};
    uint8_t* output = NULL;
    size_t output_size = 0;

    C_CHECK(sizeof(Mp4DecryptKeyNative) == 2 * sizeof(void*));
    C_CHECK(sizeof(keys) == 4 * sizeof(void*));

    /* A clear pair comes back unchanged, in a buffer of the library's. */
    C_CHECK(decrypt_fn(kPair, sizeof kPair, &output, &output_size, keys, 1) == MP4_STATUS_OK);
    C_CHECK(output != NULL && output_size == sizeof kPair && memcmp(output, kPair, sizeof kPair) == 0);
    free_fn(output);

    /* Split returns the bytes from the moof on. */
    C_CHECK(split_fn(kPair, sizeof kPair, &output, &output_size, 0) == MP4_STATUS_OK);
    C_CHECK(output != NULL && output_size == 20 && memcmp(output, kPair + 24, 20) == 0);
    free_fn(output);

    /* Failures clear the cells. */
    output = (uint8_t*)kPair;
    output_size = 1;
    C_CHECK(decrypt_fn(kPair, sizeof kPair, &output, &output_size, keys, 2) == MP4_STATUS_INVALID_KEY_FORMAT);
    C_CHECK(output == NULL && output_size == 0);
    C_CHECK(split_fn(kPair, 24, &output, &output_size, 0) == MP4_STATUS_NO_MOVIE);
    C_CHECK(split_fn(kPair, 23, &output, &output_size, 0) == MP4_STATUS_INPUT_UNREADABLE);
    C_CHECK(decrypt_fn(NULL, 0, &output, &output_size, NULL, 0) == MP4_STATUS_INVALID_PARAMETERS);
    free_fn(NULL);

    if (failures != 0) {
        fprintf(stderr, "mp4decrypt_ffi_c_test: %d check(s) failed\n", failures);
        return 1;
    }
    printf("mp4decrypt_ffi_c_test: all checks passed\n");
    return 0;
}
