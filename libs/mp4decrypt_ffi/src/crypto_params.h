#pragma once

#include "byte_reader.h"
#include "key_set.h"

#include <algorithm>
#include <cstdint>

namespace mp4decrypt {

// Encryption parameters of a sample: the defaults of a tenc box or one
// 'seig' sample group entry, which share their layout.
struct CryptoParams {
    bool isProtected = false;
    std::uint8_t perSampleIvSize = 0; // 0, 8 or 16
    std::uint8_t cryptBlocks = 0;
    std::uint8_t skipBlocks = 0;
    std::uint8_t constantIvSize = 0; // 0, 8 or 16
    Bytes16 keyId{};
    Bytes16 constantIv{};

    // Reads the fields after tenc's version and flags, or a 'seig' entry;
    // `withPattern` is false for tenc version 0, whose pattern byte is reserved.
    static CryptoParams read(ByteReader& reader, bool withPattern) {
        CryptoParams params;
        reader.skip(1);
        const std::uint8_t pattern = reader.u8();
        if (withPattern) {
            params.cryptBlocks = pattern >> 4;
            params.skipBlocks = pattern & 0x0F;
        }
        params.isProtected = reader.u8() == 1;
        params.perSampleIvSize = reader.u8();
        const std::uint8_t* keyId = reader.bytes(16);
        std::copy(keyId, keyId + 16, params.keyId.begin());
        if (params.perSampleIvSize != 0 && params.perSampleIvSize != 8 && params.perSampleIvSize != 16) {
            fail("IV size other than 0, 8 or 16");
        }
        if (params.isProtected && params.perSampleIvSize == 0) {
            params.constantIvSize = reader.u8();
            if (params.constantIvSize != 8 && params.constantIvSize != 16) {
                fail("constant IV size other than 8 or 16");
            }
            const std::uint8_t* iv = reader.bytes(params.constantIvSize);
            std::copy(iv, iv + params.constantIvSize, params.constantIv.begin());
        }
        return params;
    }
};

} // namespace mp4decrypt
