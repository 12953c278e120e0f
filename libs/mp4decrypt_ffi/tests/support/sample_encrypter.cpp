/*
 * Encrypts sample bytes in place with AES-128 through one reused OpenSSL context. encrypt walks
 * the subsample ranges, skips each clear prefix and hands the protected part to cipher in one of
 * three ways: whole, trimmed to whole blocks, or split into crypt-and-skip runs. reset loads the
 * key and IV once per sample, and for cbcs again before each subsample, so otherwise CTR counters
 * and CBC chains run on across subsamples.
 */
#include "sample_encrypter.h"

#include <openssl/evp.h>
#include <stdexcept>

namespace mp4test {

namespace {
EVP_CIPHER_CTX* ctxOf(void* ctx) {
    return static_cast<EVP_CIPHER_CTX*>(ctx);
}
} // namespace

SampleEncrypter::SampleEncrypter(std::string_view scheme, const Bytes16& key)
    : m_scheme(scheme)
    , m_ctx(EVP_CIPHER_CTX_new())
    , m_key(key) {}

SampleEncrypter::~SampleEncrypter() {
    EVP_CIPHER_CTX_free(ctxOf(m_ctx));
}

void SampleEncrypter::reset(const Bytes16& iv) {
    // cenc and cens use CTR; any other scheme, such as cbc1 or cbcs, uses CBC.
    const bool ctr = m_scheme == "cenc" || m_scheme == "cens";
    if (!EVP_EncryptInit_ex(ctxOf(m_ctx), ctr ? EVP_aes_128_ctr() : EVP_aes_128_cbc(), nullptr, m_key.data(),
                            iv.data())) {
        throw std::runtime_error("EVP_EncryptInit_ex");
    }
    // Padding is off because callers hand CBC only whole blocks, and no extra padding block may be
    // produced.
    EVP_CIPHER_CTX_set_padding(ctxOf(m_ctx), 0);
}

void SampleEncrypter::cipher(std::uint8_t* data, std::size_t size) {
    int written = 0;
    // A zero size skips the OpenSSL call, and the int cast limits one call to INT_MAX bytes.
    if (size != 0 && !EVP_EncryptUpdate(ctxOf(m_ctx), data, &written, data, static_cast<int>(size))) {
        throw std::runtime_error("EVP_EncryptUpdate");
    }
}

void SampleEncrypter::encrypt(std::uint8_t* data, std::size_t size, const Bytes16& iv,
                              const std::vector<Subsample>& subsamples) {
    std::vector<Subsample> ranges = subsamples;
    if (ranges.empty()) {
        ranges.push_back({0, static_cast<std::uint32_t>(size)});
    }
    const bool pattern = m_scheme == "cens" || m_scheme == "cbcs";
    const bool ctr = m_scheme == "cenc" || m_scheme == "cens";
    std::size_t pos = 0;
    reset(iv);
    for (const Subsample& range : ranges) {
        pos += range.clear;
        std::uint8_t* start = data + pos;
        const std::size_t length = range.protectedSize;
        pos += length;
        if (m_scheme == "cbcs") {
            reset(iv); // every subsample restarts the chain
        }
        if (!pattern) {
            // CBC leaves a partial final block clear, so a 100-byte range encrypts 96 bytes and
            // keeps 4.
            cipher(start, ctr ? length : length / 16 * 16);
            continue;
        }
        // Pattern: crypt blocks then skip blocks; a tail shorter than a
        // block stays clear, a tail shorter than the crypt run is encrypted
        // as far as it has whole blocks.
        std::size_t offset = 0;
        while (length - offset >= 16) {
            // A 0:0 pattern encrypts all remaining whole blocks in one step. Example 1:9 on 200
            // bytes: encrypt 0 to 16, skip to 160, encrypt 160 to 176, then skip the last 24.
            std::size_t crypt = m_crypt == 0 && m_skip == 0 ? length - offset : std::size_t{m_crypt} * 16;
            crypt = std::min(crypt, (length - offset) / 16 * 16);
            cipher(start + offset, crypt);
            offset += crypt;
            offset += std::min<std::size_t>(std::size_t{m_skip} * 16, length - offset);
        }
    }
}

} // namespace mp4test
