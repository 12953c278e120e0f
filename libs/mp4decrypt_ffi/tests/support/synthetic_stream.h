#pragma once

#include "sample_encrypter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mp4test {

// One track of a synthetic fragmented stream and how it is protected.
struct SyntheticTrack {
    std::string scheme = "cenc"; // empty: a clear track
    std::uint32_t trackId = 1;
    bool audio = false;
    Bytes16 keyId{};
    Bytes16 key{};
    std::uint8_t ivSize = 8; // 0: constant IV
    Bytes16 constantIv{};
    std::uint8_t cryptBlocks = 0;
    std::uint8_t skipBlocks = 0;
    bool subsamples = true;
    std::size_t runs = 1;         // truns; only the first one has a data offset
    bool explicitBase = false;    // tfhd base_data_offset instead of default-base-is-moof
    bool auxInMdat = false;       // saiz/saio pointing into mdat instead of senc
    std::size_t clearEvery = 0;   // every n-th sample clear through a 'seig' group
    bool entryTerminator = false; // 4 zero bytes at the end of the sample entry
    std::vector<std::vector<std::uint8_t>> samples;
};

// The stream in its protected and its clear form: decrypting the first must
// give the second byte for byte.
struct SyntheticStream {
    std::vector<std::uint8_t> init;
    std::vector<std::uint8_t> media;
    std::vector<std::uint8_t> clearInit;
    std::vector<std::uint8_t> clearMedia;

    static SyntheticStream build(const std::vector<SyntheticTrack>& tracks);
    // `count` samples of `size` bytes of deterministic noise.
    static std::vector<std::vector<std::uint8_t>> noiseSamples(std::size_t count, std::size_t size,
                                                               std::uint32_t seed);
    static Bytes16 bytes16(std::uint8_t first);
};

} // namespace mp4test
