#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace epg_native {

// Hash that lets string sets be probed with attribute values without copying them.
struct TransparentStringHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

using ChannelIdSet = std::unordered_set<std::string, TransparentStringHash, std::equal_to<>>;

} // namespace epg_native
