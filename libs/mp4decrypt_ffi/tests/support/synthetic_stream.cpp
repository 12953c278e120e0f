/*
 * Builds a fragmented MP4 test stream, one init segment and one media segment, in a protected and
 * a clear form from the same track descriptions. prepare copies each track's samples, encrypts the
 * protected ones and produces per-sample auxiliary data: the IV and the subsample table. writeInit
 * emits ftyp and moov with one trak per track, and adds sinf and pssh only in protected form.
 * writeMedia emits styp, sidx, one moof and one mdat; it records where offset fields sit as it
 * writes and patches them once the mdat layout is known. build runs both forms so every protected
 * segment has its clear counterpart.
 */
#include "synthetic_stream.h"

#include "box_writer.h"

#include <algorithm>

namespace mp4test {

namespace {

constexpr std::uint8_t kCommonSystemId[16] = {0x10, 0x77, 0xef, 0xec, 0xc0, 0xb2, 0x4d, 0x02,
                                              0xac, 0xe3, 0x3c, 0x1e, 0x52, 0xe2, 0xfb, 0x4b};

// A track's samples as they go into the mdat, with their auxiliary data.
struct PreparedTrack {
    // Points into the caller's track vector, so it is valid only while that vector lives.
    const SyntheticTrack* track = nullptr;
    // Sample bytes in mdat order: encrypted copies for protected samples, the original bytes for
    // all others.
    std::vector<std::vector<std::uint8_t>> data;
    // One entry per sample, laid out as a senc entry: IV bytes, then, when subsamples are on, a
    // 16-bit count and 6-byte entries; it stays empty for clear tracks.
    std::vector<std::vector<std::uint8_t>> aux;
    std::vector<bool> sampleProtected;
    // This and the next two hold writer positions of placeholder fields that writeMedia patches
    // after mdat is written; auxOffsetField stays 0 when no saio was written, since position 0
    // lies inside styp.
    std::size_t dataOffsetField = 0;
    std::size_t baseOffsetField = 0;
    std::size_t auxOffsetField = 0;
    std::size_t auxStart = 0; // senc entries, or the aux bytes in mdat
    std::size_t dataStart = 0;
};

bool isProtectedTrack(const SyntheticTrack& track) {
    return !track.scheme.empty();
}

// Returns an empty layout when subsamples are off, which makes the encrypter treat the whole
// sample as one protected range.
std::vector<SampleEncrypter::Subsample> subsampleLayout(const SyntheticTrack& track, std::size_t size) {
    std::vector<SampleEncrypter::Subsample> layout;
    if (!track.subsamples) {
        return layout;
    }
    // NAL-sized chunks with a clear header and a protected body of whole blocks.
    for (std::size_t pos = 0; pos < size;) {
        const std::size_t chunk = std::min<std::size_t>(30000, size - pos);
        // Each chunk keeps at least 40 clear bytes plus whatever does not fill a block: 30000
        // gives 48 clear and 29952 protected, and a chunk of 40 or fewer is all clear. A
        // 70000-byte sample yields chunks of 30000, 30000 and 10000 (48 clear, 9952 protected).
        const std::size_t protectedSize = chunk > 40 ? (chunk - 40) / 16 * 16 : 0;
        layout.push_back(
            {static_cast<std::uint16_t>(chunk - protectedSize), static_cast<std::uint32_t>(protectedSize)});
        pos += chunk;
    }
    return layout;
}

PreparedTrack prepare(const SyntheticTrack& track) {
    PreparedTrack prepared;
    prepared.track = &track;
    prepared.data = track.samples;
    if (!isProtectedTrack(track)) {
        return prepared;
    }
    // One encrypter serves all samples of the track; encrypt resets it with each sample's IV.
    SampleEncrypter encrypter(track.scheme, track.key);
    encrypter.setPattern(track.cryptBlocks, track.skipBlocks);
    for (std::size_t i = 0; i < prepared.data.size(); ++i) {
        // With clearEvery n, samples n-1, 2n-1 and so on stay clear, so 3 leaves samples 2, 5 and
        // 8 clear; 0 protects all.
        const bool isProtected = track.clearEvery == 0 || i % track.clearEvery != track.clearEvery - 1;
        prepared.sampleProtected.push_back(isProtected);
        std::vector<std::uint8_t> aux;
        // Constant-IV tracks and clear samples keep constantIv and put no IV bytes into aux.
        Bytes16 iv = track.constantIv;
        if (isProtected && track.ivSize != 0) {
            iv = {};
            for (std::size_t b = 0; b < track.ivSize; ++b) {
                // The IV is derived from track and sample index so it differs per sample; only the
                // first ivSize bytes are set, the rest stay zero, and only those bytes go into
                // aux.
                iv[b] = static_cast<std::uint8_t>(track.trackId * 31 + i * 7 + b);
            }
            aux.assign(iv.begin(), iv.begin() + track.ivSize);
        }
        const auto layout = isProtected ? subsampleLayout(track, prepared.data[i].size())
                                        : std::vector<SampleEncrypter::Subsample>{};
        // Every sample of a subsample track gets a table, clear ones included, and those carry a
        // count of 0.
        if (track.subsamples) {
            aux.push_back(static_cast<std::uint8_t>(layout.size() >> 8));
            aux.push_back(static_cast<std::uint8_t>(layout.size()));
            for (const auto& entry : layout) {
                aux.push_back(static_cast<std::uint8_t>(entry.clear >> 8));
                aux.push_back(static_cast<std::uint8_t>(entry.clear));
                for (int shift = 24; shift >= 0; shift -= 8) {
                    aux.push_back(static_cast<std::uint8_t>(entry.protectedSize >> shift));
                }
            }
        }
        if (isProtected) {
            encrypter.encrypt(prepared.data[i].data(), prepared.data[i].size(), iv, layout);
        }
        prepared.aux.push_back(std::move(aux));
    }
    return prepared;
}

void writeSampleEntry(BoxWriter& w, const SyntheticTrack& track, bool protectedForm) {
    // In clear form even a protected track gets the plain mp4a or avc1 entry.
    const bool encrypted = protectedForm && isProtectedTrack(track);
    if (track.audio) {
        w.open(encrypted ? "enca" : "mp4a");
        w.zeros(6);
        w.u16(1);
        w.zeros(8);
        w.u16(2);
        w.u16(16);
        w.zeros(4);
        w.u32(48000u << 16);
        w.open("esds");
        w.zeros(12);
        w.close();
    } else {
        w.open(encrypted ? "encv" : "avc1");
        w.zeros(6);
        w.u16(1);
        w.zeros(16);
        w.u16(320);
        w.u16(240);
        w.u32(0x00480000);
        w.u32(0x00480000);
        w.zeros(4);
        w.u16(1);
        w.zeros(32);
        w.u16(0x0018);
        w.u16(0xFFFF);
        w.open("avcC");
        w.bytes(std::vector<std::uint8_t>{1, 0x64, 0, 0x1e, 0xff, 0xe0, 0});
        w.close();
    }
    // sinf records the original format in frma, the scheme in schm and the default protection in
    // tenc.
    if (encrypted) {
        w.open("sinf");
        w.open("frma");
        w.fourcc(track.audio ? "mp4a" : "avc1");
        w.close();
        w.openFull("schm", 0, 0);
        w.fourcc(track.scheme);
        w.u32(0x00010000);
        w.close();
        w.open("schi");
        const bool pattern = track.cryptBlocks != 0 || track.skipBlocks != 0;
        // Version 1 carries the pattern byte, with crypt blocks in the high nibble and skip blocks
        // in the low one, so 1:9 gives 0x19; version 0 writes 0 there.
        w.openFull("tenc", pattern ? 1 : 0, 0);
        w.u8(0);
        w.u8(pattern ? static_cast<std::uint8_t>(track.cryptBlocks << 4 | track.skipBlocks) : 0);
        // Marks samples protected by default, followed by the per-sample IV size and the key id.
        w.u8(1);
        w.u8(track.ivSize);
        w.bytes(track.keyId);
        // With no per-sample IV, tenc carries a 16-byte constant IV preceded by its size.
        if (track.ivSize == 0) {
            w.u8(16);
            w.bytes(track.constantIv);
        }
        w.close();
        w.close();
        w.close();
    }
    // Written before close, so these 4 bytes count in the sample entry's size.
    if (track.entryTerminator) {
        w.zeros(4);
    }
    w.close();
}

std::vector<std::uint8_t> writeInit(const std::vector<SyntheticTrack>& tracks, bool protectedForm) {
    BoxWriter w;
    w.open("ftyp");
    w.fourcc("iso6");
    w.u32(0);
    w.fourcc("iso6");
    w.fourcc("mp41");
    w.close();
    w.open("moov");
    w.openFull("mvhd", 0, 0);
    w.zeros(8);
    w.u32(1000);
    w.u32(0);
    w.u32(0x00010000);
    w.u16(0x0100);
    w.zeros(10 + 36 + 24);
    w.u32(static_cast<std::uint32_t>(tracks.size() + 1));
    w.close();
    for (const SyntheticTrack& track : tracks) {
        w.open("trak");
        w.openFull("tkhd", 0, 3);
        w.zeros(8);
        w.u32(track.trackId);
        w.zeros(4 + 4 + 8 + 2 + 2);
        w.u16(track.audio ? 0x0100 : 0);
        w.zeros(2 + 36);
        w.u32(track.audio ? 0 : 320u << 16);
        w.u32(track.audio ? 0 : 240u << 16);
        w.close();
        w.open("mdia");
        w.openFull("mdhd", 0, 0);
        w.zeros(8);
        w.u32(90000);
        w.u32(0);
        w.u16(0x55c4);
        w.u16(0);
        w.close();
        w.openFull("hdlr", 0, 0);
        w.u32(0);
        w.fourcc(track.audio ? "soun" : "vide");
        w.zeros(13);
        w.close();
        w.open("minf");
        if (track.audio) {
            w.openFull("smhd", 0, 0);
            w.zeros(4);
        } else {
            w.openFull("vmhd", 0, 1);
            w.zeros(8);
        }
        w.close();
        w.open("dinf");
        w.openFull("dref", 0, 0);
        w.u32(1);
        w.openFull("url ", 0, 1);
        w.close();
        w.close();
        w.close();
        w.open("stbl");
        w.openFull("stsd", 0, 0);
        w.u32(1);
        writeSampleEntry(w, track, protectedForm);
        w.close();
        // Sample tables stay empty because the moof describes every sample.
        for (const char* empty : {"stts", "stsc", "stco"}) {
            w.openFull(empty, 0, 0);
            w.u32(0);
            w.close();
        }
        w.openFull("stsz", 0, 0);
        // Eight zero bytes: a sample size of 0 and a sample count of 0.
        w.u64(0);
        w.close();
        w.close(); // stbl
        w.close(); // minf
        w.close(); // mdia
        w.close(); // trak
    }
    w.open("mvex");
    for (const SyntheticTrack& track : tracks) {
        // One trex per track, with default sample description index 1.
        w.openFull("trex", 0, 0);
        w.u32(track.trackId);
        w.u32(1);
        w.zeros(12);
        w.close();
    }
    w.close();
    // Only the protected init lists key ids, one per track, in a version 1 pssh whose data size is
    // 0.
    if (protectedForm) {
        w.openFull("pssh", 1, 0);
        w.bytes(kCommonSystemId);
        w.u32(static_cast<std::uint32_t>(tracks.size()));
        for (const SyntheticTrack& track : tracks) {
            w.bytes(track.keyId);
        }
        w.u32(0);
        w.close();
    }
    w.close(); // moov
    return std::move(w.data());
}

std::vector<std::uint8_t> writeMedia(std::vector<PreparedTrack>& prepared, bool protectedForm) {
    BoxWriter w;
    w.open("styp");
    w.fourcc("msdh");
    w.u32(0);
    w.fourcc("msdh");
    w.fourcc("msix");
    w.close();
    w.openFull("sidx", 0, 0);
    w.u32(1);
    w.u32(90000);
    w.u32(0);
    w.u32(0);
    w.u16(0);
    w.u16(1);
    // Position of the sidx reference size, patched at the end with the length of moof plus mdat.
    const std::size_t referenceField = w.size();
    w.u32(0);
    w.u32(90000);
    w.u32(0x90000000);
    w.close();

    // Taken before moof opens, so every offset is measured from the moof's first byte, which is
    // also its position in this segment.
    const std::size_t moofStart = w.size();
    w.open("moof");
    w.openFull("mfhd", 0, 0);
    w.u32(1);
    w.close();
    for (PreparedTrack& p : prepared) {
        const SyntheticTrack& track = *p.track;
        const bool encrypted = protectedForm && isProtectedTrack(track);
        w.open("traf");
        // The flags select either a 64-bit base_data_offset field, patched later with the moof's
        // position, or default-base-is-moof.
        w.openFull("tfhd", 0, track.explicitBase ? 0x000001 : 0x020000);
        w.u32(track.trackId);
        if (track.explicitBase) {
            p.baseOffsetField = w.size();
            w.u64(0);
        }
        w.close();
        w.openFull("tfdt", 1, 0);
        w.u64(0);
        w.close();
        // The run count is clamped between 1 and the sample count; each run takes count/runs
        // samples and the last one takes the rest, so 10 samples in 3 runs give 3, 3 and 4. Zero
        // samples still give one empty trun.
        const std::size_t runs = std::max<std::size_t>(1, std::min(track.runs, p.data.size()));
        std::size_t next = 0;
        for (std::size_t run = 0; run < runs; ++run) {
            const std::size_t end = run + 1 == runs ? p.data.size() : next + p.data.size() / runs;
            w.openFull("trun", 0, run == 0 ? 0x000201 : 0x000200);
            w.u32(static_cast<std::uint32_t>(end - next));
            if (run == 0) {
                p.dataOffsetField = w.size();
                // Only the first run has a data offset, because a track's samples are contiguous
                // in mdat and later runs follow on from it.
                w.u32(0);
            }
            for (; next < end; ++next) {
                w.u32(static_cast<std::uint32_t>(p.data[next].size()));
            }
            w.close();
        }
        // Clear tracks, and all tracks in clear form, get no sample groups or aux data.
        if (!encrypted) {
            w.close();
            continue;
        }
        if (track.clearEvery != 0) {
            w.openFull("sbgp", 0, 0);
            w.fourcc("seig");
            std::vector<std::pair<std::uint32_t, std::uint32_t>> groups;
            for (std::size_t i = 0; i < p.data.size(); ++i) {
                // Protected samples get index 0 and clear ones 0x10001, and equal neighbours
                // merge, so clearEvery 3 over 6 samples gives (2,0), (1,0x10001), (2,0),
                // (1,0x10001).
                const std::uint32_t index = p.sampleProtected[i] ? 0 : 0x10001;
                if (groups.empty() || groups.back().second != index) {
                    groups.push_back({0, index});
                }
                ++groups.back().first;
            }
            w.u32(static_cast<std::uint32_t>(groups.size()));
            for (const auto& [count, index] : groups) {
                w.u32(count);
                w.u32(index);
            }
            w.close();
            w.openFull("sgpd", 1, 0);
            w.fourcc("seig");
            w.u32(20);
            w.u32(1);
            w.zeros(20); // not protected, no IV, no key id
            w.close();
        }
        w.openFull("saiz", 0, 0);
        // The default size is 0, so each sample's aux length follows as a single byte, and every
        // aux entry must stay under 256 bytes.
        w.u8(0);
        w.u32(static_cast<std::uint32_t>(p.aux.size()));
        for (const auto& aux : p.aux) {
            w.u8(static_cast<std::uint8_t>(aux.size()));
        }
        w.close();
        w.openFull("saio", 0, 0);
        w.u32(1);
        // One offset to the first aux byte, patched after mdat is written.
        p.auxOffsetField = w.size();
        w.u32(0);
        w.close();
        if (!track.auxInMdat) {
            // Flag 2 marks the entries as carrying subsample tables.
            w.openFull("senc", 0, track.subsamples ? 2 : 0);
            w.u32(static_cast<std::uint32_t>(p.aux.size()));
            // Taken after the sample count, so it points at the first entry.
            p.auxStart = w.size();
            for (const auto& aux : p.aux) {
                w.bytes(aux);
            }
            w.close();
        }
        w.close(); // traf
    }
    w.close(); // moof

    w.open("mdat");
    // All aux data placed in mdat comes first, in track order; clear form writes it too, because
    // build copies aux into the clear tracks.
    for (PreparedTrack& p : prepared) {
        if (p.track->auxInMdat && isProtectedTrack(*p.track)) {
            p.auxStart = w.size();
            for (const auto& aux : p.aux) {
                w.bytes(aux);
            }
        }
    }
    // Each track's samples are contiguous, one track after another.
    for (PreparedTrack& p : prepared) {
        p.dataStart = w.size();
        for (const auto& sample : p.data) {
            w.bytes(sample);
        }
    }
    w.close();

    for (PreparedTrack& p : prepared) {
        // Offsets count from the moof, also when the base is explicit: that
        // base is the moof's position in the segment file.
        w.set32(p.dataOffsetField, static_cast<std::uint32_t>(p.dataStart - moofStart));
        if (p.track->explicitBase) {
            w.set64(p.baseOffsetField, moofStart);
        }
        // Skipped for a traf without saio, and in clear form, where no saio was written.
        if (p.auxOffsetField != 0 && protectedForm) {
            w.set32(p.auxOffsetField, static_cast<std::uint32_t>(p.auxStart - moofStart));
        }
    }
    // The sidx reference covers everything from the moof's start to the end of mdat.
    w.set32(referenceField, static_cast<std::uint32_t>(w.size() - moofStart));
    return std::move(w.data());
}

} // namespace

SyntheticStream SyntheticStream::build(const std::vector<SyntheticTrack>& tracks) {
    SyntheticStream stream;
    stream.init = writeInit(tracks, true);
    stream.clearInit = writeInit(tracks, false);
    std::vector<PreparedTrack> prepared;
    std::vector<PreparedTrack> clear;
    // Clear tracks take the unencrypted samples but the protected track's aux, so both mdats hold
    // the same aux bytes ahead of the samples.
    for (const SyntheticTrack& track : tracks) {
        prepared.push_back(prepare(track));
        PreparedTrack plain;
        // Points into tracks and is valid only during this call.
        plain.track = &track;
        plain.data = track.samples;
        plain.aux = prepared.back().aux;
        clear.push_back(std::move(plain));
    }
    stream.media = writeMedia(prepared, true);
    stream.clearMedia = writeMedia(clear, false);
    return stream;
}

std::vector<std::vector<std::uint8_t>> SyntheticStream::noiseSamples(std::size_t count, std::size_t size,
                                                                     std::uint32_t seed) {
    std::vector<std::vector<std::uint8_t>> samples(count, std::vector<std::uint8_t>(size));
    // Scrambles the seed and adds 1, so seed 0 starts from 1 instead of 0, a state xorshift never
    // leaves; the state carries on across samples, so the samples differ.
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& sample : samples) {
        for (auto& byte : sample) {
            // A 32-bit xorshift with shifts 13, 17 and 5; each byte is the low 8 bits of the
            // state.
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            byte = static_cast<std::uint8_t>(state);
        }
    }
    return samples;
}

Bytes16 SyntheticStream::bytes16(std::uint8_t first) {
    Bytes16 bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Steps of 17 modulo 256: first = 1 gives 1, 18, 35, and so on up to 239, then 0.
        bytes[i] = static_cast<std::uint8_t>(first + i * 17);
    }
    return bytes;
}

} // namespace mp4test
