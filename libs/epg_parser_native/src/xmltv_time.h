#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace epg_native {

// Parses an XMLTV time stamp ("YYYYMMDDhhmmss +hhmm" or a shorter prefix of
// the date and time, optional zone; no zone means UTC) into seconds since the
// epoch. Returns nothing for anything else.
std::optional<int64_t> parseXmltvTime(std::string_view text);

} // namespace epg_native
