#include "movie.h"

#include "byte_reader.h"
#include "key_set.h"
#include "seig_groups.h"

namespace mp4decrypt {

namespace {

constexpr std::uint8_t kPiffProtectionSystemUuid[16] = {0xd0, 0x8a, 0x4f, 0x18, 0x10, 0xf3, 0x4a, 0x82,
                                                        0xb6, 0xc8, 0x32, 0xd8, 0xab, 0xa1, 0x83, 0xd3};

ByteReader payloadReader(std::span<const std::uint8_t> input, const Box& box) {
    return ByteReader(input.data() + box.payload(), box.payloadSize());
}

bool isSupportedScheme(std::uint32_t scheme) noexcept {
    return scheme == fourcc("cenc") || scheme == fourcc("cens") || scheme == fourcc("cbc1") ||
           scheme == fourcc("cbcs");
}

} // namespace

Movie Movie::read(std::span<const std::uint8_t> input, const Box& moov, EditPlan& plan) {
    Movie movie;
    struct TrackDefaults {
        std::uint32_t trackId;
        std::uint32_t sampleDescriptionIndex;
        std::uint32_t sampleSize;
    };
    std::vector<TrackDefaults> defaults;
    for (const Box& child : Box::readAll(input, moov.payload(), moov.end(), Status::processFailed)) {
        if (child.type == fourcc("trak")) {
            movie.readTrack(input, child, plan);
        } else if (child.type == fourcc("mvex")) {
            for (const Box& trex : Box::readAll(input, child.payload(), child.end(), Status::processFailed)) {
                if (trex.type != fourcc("trex")) {
                    continue;
                }
                ByteReader reader = payloadReader(input, trex);
                reader.skip(4);
                TrackDefaults entry{};
                entry.trackId = reader.u32();
                entry.sampleDescriptionIndex = reader.u32();
                reader.skip(4); // default_sample_duration
                entry.sampleSize = reader.u32();
                defaults.push_back(entry);
            }
        } else if (isProtectionSystemBox(input, child)) {
            plan.remove(child);
        }
    }
    for (const TrackDefaults& entry : defaults) {
        for (TrackInfo& track : movie.m_tracks) {
            if (track.trackId == entry.trackId) {
                track.defaultSampleDescriptionIndex = entry.sampleDescriptionIndex;
                track.defaultSampleSize = entry.sampleSize;
            }
        }
    }
    plan.resize(moov);
    return movie;
}

void Movie::readTrack(std::span<const std::uint8_t> input, const Box& trak, EditPlan& plan) {
    TrackInfo track;
    bool haveHeader = false;
    for (const Box& child : Box::readAll(input, trak.payload(), trak.end(), Status::processFailed)) {
        if (child.type == fourcc("tkhd")) {
            ByteReader reader = payloadReader(input, child);
            const std::uint8_t version = reader.u8();
            reader.skip(3 + (version == 1 ? 16 : 8));
            track.trackId = reader.u32();
            haveHeader = true;
        } else if (child.type == fourcc("mdia")) {
            for (const Box& minf : Box::readAll(input, child.payload(), child.end(), Status::processFailed)) {
                if (minf.type != fourcc("minf")) {
                    continue;
                }
                for (const Box& stbl :
                     Box::readAll(input, minf.payload(), minf.end(), Status::processFailed)) {
                    if (stbl.type == fourcc("stbl")) {
                        readSampleTable(input, stbl, track, plan);
                    }
                }
                plan.resize(minf);
            }
            plan.resize(child);
        }
    }
    if (!haveHeader) {
        fail("trak without tkhd");
    }
    if (this->track(track.trackId) != nullptr) {
        fail("two tracks with one track id");
    }
    plan.resize(trak);
    m_tracks.push_back(std::move(track));
}

void Movie::readSampleTable(std::span<const std::uint8_t> input, const Box& stbl, TrackInfo& track,
                            EditPlan& plan) {
    std::uint64_t samplesInTable = 0;
    for (const Box& child : Box::readAll(input, stbl.payload(), stbl.end(), Status::processFailed)) {
        ByteReader reader = payloadReader(input, child);
        if (child.type == fourcc("stsd")) {
            reader.skip(8); // version, flags, entry_count: the boxes themselves count
            for (const Box& entry :
                 Box::readAll(input, child.payload() + 8, child.end(), Status::processFailed)) {
                track.sampleEntries.push_back(readSampleEntry(input, entry, plan));
            }
            plan.resize(child);
        } else if (child.type == fourcc("stsz") || child.type == fourcc("stz2")) {
            reader.skip(8);
            samplesInTable += reader.u32();
        } else if (child.type == fourcc("stco") || child.type == fourcc("co64")) {
            reader.skip(4);
            samplesInTable += reader.u32();
        } else if (SeigGroups::isSeig(input, child)) {
            if (child.type == fourcc("sgpd")) {
                track.movieGroups = SeigGroups::readDescriptions(input, child);
            }
            plan.remove(child);
        }
    }
    if (track.isProtected() && samplesInTable != 0) {
        fail("protected samples outside movie fragments");
    }
    plan.resize(stbl);
}

std::optional<TrackInfo::Protection> Movie::readSampleEntry(std::span<const std::uint8_t> input,
                                                            const Box& entry, EditPlan& plan) {
    std::size_t preamble = 0;
    if (entry.type == fourcc("encv")) {
        preamble = 78;
    } else if (entry.type == fourcc("enca")) {
        ByteReader reader = payloadReader(input, entry);
        reader.skip(8);
        const std::uint16_t version = reader.u16();
        preamble = version == 1 ? 44 : version == 2 ? 64 : 28;
    } else if (entry.type == fourcc("encs") || entry.type == fourcc("enct") || entry.type == fourcc("encm") ||
               entry.type == fourcc("encf") || entry.type == fourcc("encu")) {
        fail("unsupported protected sample entry");
    } else {
        return std::nullopt;
    }
    if (entry.payloadSize() < preamble) {
        fail("sample entry shorter than its fields");
    }
    std::optional<TrackInfo::Protection> protection;
    std::uint32_t originalFormat = 0;
    for (const Box& child :
         Box::readAll(input, entry.payload() + preamble, entry.end(), Status::processFailed, true)) {
        if (child.type != fourcc("sinf")) {
            continue;
        }
        if (!protection) {
            protection = readSchemeInformation(input, child, originalFormat);
        }
        plan.remove(child);
    }
    if (!protection) {
        fail("protected sample entry without sinf");
    }
    plan.patch32(entry.offset + 4, originalFormat);
    plan.resize(entry);
    return protection;
}

TrackInfo::Protection Movie::readSchemeInformation(std::span<const std::uint8_t> input, const Box& sinf,
                                                   std::uint32_t& originalFormat) {
    TrackInfo::Protection protection;
    bool haveFormat = false;
    bool haveTenc = false;
    for (const Box& child : Box::readAll(input, sinf.payload(), sinf.end(), Status::processFailed)) {
        ByteReader reader = payloadReader(input, child);
        if (child.type == fourcc("frma")) {
            originalFormat = reader.u32();
            haveFormat = true;
        } else if (child.type == fourcc("schm")) {
            reader.skip(4);
            protection.scheme = reader.u32();
        } else if (child.type == fourcc("schi")) {
            for (const Box& tenc : Box::readAll(input, child.payload(), child.end(), Status::processFailed)) {
                if (tenc.type != fourcc("tenc")) {
                    continue;
                }
                ByteReader tencReader = payloadReader(input, tenc);
                const std::uint8_t version = tencReader.u8();
                tencReader.skip(3);
                protection.defaults = CryptoParams::read(tencReader, version >= 1);
                haveTenc = true;
            }
        }
    }
    if (!haveFormat || !haveTenc) {
        fail("sinf without frma or tenc");
    }
    if (!isSupportedScheme(protection.scheme)) {
        fail("unsupported protection scheme");
    }
    return protection;
}

const TrackInfo* Movie::track(std::uint32_t trackId) const noexcept {
    for (const TrackInfo& track : m_tracks) {
        if (track.trackId == trackId) {
            return &track;
        }
    }
    return nullptr;
}

bool Movie::isProtected() const noexcept {
    for (const TrackInfo& track : m_tracks) {
        if (track.isProtected()) {
            return true;
        }
    }
    return false;
}

void Movie::checkKeys(const KeySet& keys) const {
    for (const TrackInfo& track : m_tracks) {
        for (const auto& entry : track.sampleEntries) {
            if (entry && entry->defaults.isProtected &&
                keys.find(entry->defaults.keyId, track.trackId) == nullptr) {
                fail("no key for a protected track");
            }
        }
    }
}

bool Movie::isProtectionSystemBox(std::span<const std::uint8_t> input, const Box& box) noexcept {
    return box.type == fourcc("pssh") || box.isUuid(input.data(), kPiffProtectionSystemUuid);
}

} // namespace mp4decrypt
