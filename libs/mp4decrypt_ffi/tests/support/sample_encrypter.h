#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace mp4test {

using Bytes16 = std::array<std::uint8_t, 16>;

// Encrypts one sample in place the way a packager does, for the schemes
// cenc, cens, cbc1 and cbcs.
class SampleEncrypter {
public:
    struct Subsample {
        std::uint16_t clear;
        std::uint32_t protectedSize;
    };

    SampleEncrypter(std::string_view scheme, const Bytes16& key);
    ~SampleEncrypter();
    SampleEncrypter(const SampleEncrypter&) = delete;
    SampleEncrypter& operator=(const SampleEncrypter&) = delete;

    void setPattern(std::uint8_t cryptBlocks, std::uint8_t skipBlocks) {
        m_crypt = cryptBlocks;
        m_skip = skipBlocks;
    }
    // No subsamples: the whole sample is one protected range.
    void encrypt(std::uint8_t* data, std::size_t size, const Bytes16& iv,
                 const std::vector<Subsample>& subsamples);

private:
    void reset(const Bytes16& iv);
    void cipher(std::uint8_t* data, std::size_t size);

    std::string_view m_scheme;
    void* m_ctx;
    Bytes16 m_key;
    std::uint8_t m_crypt = 0;
    std::uint8_t m_skip = 0;
};

} // namespace mp4test
