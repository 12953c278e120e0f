#pragma once

#include "box.h"
#include "crypto_params.h"

#include <cstdint>
#include <span>
#include <vector>

namespace mp4decrypt {

// 'seig' sample groups: per-sample overrides of tenc (key rotation, clear
// samples in protected tracks).
class SeigGroups {
public:
    // An sgpd or sbgp box of grouping type 'seig'.
    static bool isSeig(std::span<const std::uint8_t> input, const Box& box) noexcept;
    static std::vector<CryptoParams> readDescriptions(std::span<const std::uint8_t> input, const Box& sgpd);
};

} // namespace mp4decrypt
