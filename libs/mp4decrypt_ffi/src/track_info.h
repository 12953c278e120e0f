#pragma once

#include "crypto_params.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace mp4decrypt {

// What the moov says about one track, as far as decryption needs it.
struct TrackInfo {
    struct Protection {
        std::uint32_t scheme = 0; // schm scheme_type
        CryptoParams defaults;    // from tenc
    };

    std::uint32_t trackId = 0;
    // One element per stsd entry, in order; empty for clear entries.
    std::vector<std::optional<Protection>> sampleEntries;
    // 'seig' groups of the sample table, referenced by index 1..0x10000.
    std::vector<CryptoParams> movieGroups;
    // trex defaults.
    std::uint32_t defaultSampleDescriptionIndex = 1;
    std::uint32_t defaultSampleSize = 0;

    bool isProtected() const noexcept {
        for (const auto& entry : sampleEntries) {
            if (entry) {
                return true;
            }
        }
        return false;
    }
};

} // namespace mp4decrypt
