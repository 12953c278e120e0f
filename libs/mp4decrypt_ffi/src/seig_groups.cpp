#include "seig_groups.h"

#include "byte_reader.h"

namespace mp4decrypt {

bool SeigGroups::isSeig(std::span<const std::uint8_t> input, const Box& box) noexcept {
    return (box.type == fourcc("sgpd") || box.type == fourcc("sbgp")) && box.payloadSize() >= 8 &&
           ByteReader::load32(input.data() + box.payload() + 4) == fourcc("seig");
}

std::vector<CryptoParams> SeigGroups::readDescriptions(std::span<const std::uint8_t> input, const Box& sgpd) {
    ByteReader reader(input.data() + sgpd.payload(), sgpd.payloadSize());
    const std::uint8_t version = reader.u8();
    reader.skip(3 + 4); // flags, grouping_type
    std::uint32_t defaultLength = 0;
    if (version == 1) {
        defaultLength = reader.u32();
    }
    if (version >= 2) {
        reader.skip(4); // default_sample_description_index
    }
    const std::uint32_t count = reader.u32();
    // Each entry takes at least 20 bytes; a larger count is a lie.
    if (count > reader.remaining() / 20) {
        fail("sgpd entry count beyond its box");
    }
    std::vector<CryptoParams> groups;
    groups.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t length = defaultLength;
        if (version == 1 && length == 0) {
            length = reader.u32();
        }
        if (version == 1) {
            ByteReader entry(reader.bytes(length), length);
            groups.push_back(CryptoParams::read(entry, true));
        } else {
            groups.push_back(CryptoParams::read(reader, true));
        }
    }
    return groups;
}

} // namespace mp4decrypt
