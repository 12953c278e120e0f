#pragma once

#include <string>
#include <string_view>

namespace epg_native {

bool isValidUtf8(std::string_view text);

// Replaces every malformed sequence with U+FFFD; messages from the C runtime
// may come in the user's locale encoding.
std::string toValidUtf8(std::string_view text);

} // namespace epg_native
