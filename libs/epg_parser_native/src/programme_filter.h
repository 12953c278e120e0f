#pragma once

#include "channel_id_set.h"

#include <cstddef>
#include <string_view>

namespace epg_native {

// Drops the top-level <programme> elements nobody asked for before expat has
// to tokenise them: in a big guide they are most of the bytes. It looks at the
// markup only as far as needed to find element boundaries, and hands anything
// it does not fully understand (a DOCTYPE with an internal subset, an encoding
// other than UTF-8, a channel attribute with references or whitespace that
// expat would rewrite) to expat unchanged from that point, so for well-formed
// guides expat sees exactly what it needs to produce the same records.
class ProgrammeFilter {
public:
    // `wanted` null: no programme is wanted.
    explicit ProgrammeFilter(const ChannelIdSet* wanted)
        : m_wanted(wanted) {}

    // Compacts the kept bytes of data[0, size) to its front and returns their
    // count in `kept`. Returns how many bytes at the end form an incomplete
    // token: the caller passes them again, followed by more text, next time.
    // With `last` nothing is held back.
    size_t filter(char* data, size_t size, bool last, size_t& kept);

private:
    enum class Scan { Done, NeedMore, Unusual };

    Scan scanToken(const char* data, size_t size, size_t at, size_t& end);
    bool isUnwantedProgramme(std::string_view tag) const;

    const ChannelIdSet* m_wanted;
    bool m_started = false;
    bool m_plain = false;
    bool m_skipping = false;
    int m_depth = 0;
    // Filled by scanToken for the start tag it has just read.
    bool m_startTag = false;
    bool m_endTag = false;
    bool m_selfClosing = false;
};

} // namespace epg_native
