// The C boundary on synthetic streams built in memory: parameters, keys,
// the four schemes with their layouts, box size forms and broken input.

#include "mp4_test_support.h"
#include "synthetic_stream.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>

using namespace mp4test;

namespace {

const Bytes16 kKeyId = SyntheticStream::bytes16(0x10);
const Bytes16 kKey = SyntheticStream::bytes16(0xA0);
const Bytes16 kOtherKeyId = SyntheticStream::bytes16(0x20);
const Bytes16 kOtherKey = SyntheticStream::bytes16(0xB0);

std::string hex16(const Bytes16& bytes) {
    return hex(bytes.data(), bytes.size());
}

const KeyText kRightKey{hex16(kKeyId), hex16(kKey)};

SyntheticTrack videoTrack(std::string scheme = "cenc") {
    SyntheticTrack track;
    track.scheme = std::move(scheme);
    track.keyId = kKeyId;
    track.key = kKey;
    track.samples = SyntheticStream::noiseSamples(12, 1500, 7);
    track.samples[3].resize(35000); // more than one subsample
    track.samples[5].resize(17);    // shorter than the clear header
    return track;
}

SyntheticStream simpleStream() {
    return SyntheticStream::build({videoTrack()});
}

std::size_t topLevelOffset(const Bytes& bytes, const std::string& type) {
    return findBox(bytes, 0, bytes.size(), type)->offset;
}

// Offset of the payload of the first `path` box, e.g. {"moof", "traf", "trun"}.
std::size_t payloadOf(const Bytes& bytes, const std::vector<std::string>& path) {
    std::size_t begin = 0;
    std::size_t end = bytes.size();
    std::optional<BoxSpan> box;
    for (const std::string& type : path) {
        box = findBox(bytes, begin, end, type);
        if (!box) {
            return 0;
        }
        begin = box->offset + box->headerSize;
        end = box->offset + box->size;
        if (type == "stsd") {
            begin += 8;
        } else if (type == "encv") {
            begin += 78;
        }
    }
    return begin;
}

void testParameters() {
    const SyntheticStream stream = simpleStream();
    const Bytes& in = stream.init;
    Mp4DecryptKeyNative key{kRightKey.keyId.c_str(), kRightKey.key.c_str()};
    std::uint8_t* out = nullptr;
    std::size_t size = 0;
    struct Case {
        const char* name;
        const std::uint8_t* input;
        std::size_t inputSize;
        std::uint8_t** output;
        std::size_t* outputSize;
        const Mp4DecryptKeyNative* keys;
        std::int32_t keyCount;
    };
    const Case cases[] = {
        {"null input", nullptr, in.size(), &out, &size, &key, 1},
        {"empty input", in.data(), 0, &out, &size, &key, 1},
        {"null output cell", in.data(), in.size(), nullptr, &size, &key, 1},
        {"null length cell", in.data(), in.size(), &out, nullptr, &key, 1},
        {"negative key count", in.data(), in.size(), &out, &size, &key, -1},
        {"null keys with a count", in.data(), in.size(), &out, &size, nullptr, 1},
    };
    for (const Case& c : cases) {
        out = reinterpret_cast<std::uint8_t*>(std::uintptr_t{0x1});
        size = 5;
        const std::int32_t status =
            mp4_decrypt_memory(c.input, c.inputSize, c.output, c.outputSize, c.keys, c.keyCount);
        MP4_CHECK(status == MP4_STATUS_INVALID_PARAMETERS, c.name);
        if (c.output != nullptr && c.outputSize != nullptr) {
            MP4_CHECK(out == nullptr && size == 0, std::string(c.name) + ": cells not cleared");
        }
    }
    MP4_CHECK(mp4_split_memory(nullptr, 10, &out, &size, 0) == MP4_STATUS_INVALID_PARAMETERS,
              "split null input");
    MP4_CHECK(mp4_split_memory(in.data(), in.size(), nullptr, &size, 0) == MP4_STATUS_INVALID_PARAMETERS,
              "split null output cell");
    MP4_CHECK(mp4_split_memory(in.data(), in.size(), &out, &size, 1) == MP4_STATUS_INVALID_PARAMETERS,
              "split option other than 0");
    mp4_free_buffer(nullptr);
}

void testKeyForms() {
    const SyntheticStream stream = simpleStream();
    const Bytes input = concat(stream.init, stream.media);
    const Bytes clear = concat(stream.clearInit, stream.clearMedia);
    const std::string key = hex16(kKey);
    std::string upper = key;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    struct Case {
        std::string keyId;
        std::string key;
        std::int32_t status;
    };
    const Case cases[] = {
        {hex16(kKeyId), key, MP4_STATUS_OK},
        {hex16(kKeyId), upper, MP4_STATUS_OK},
        {"1", key, MP4_STATUS_OK},
        {" 1\t", key, MP4_STATUS_OK},
        {"+1", key, MP4_STATUS_OK},
        {"0x1", key, MP4_STATUS_OK},
        {"2", key, MP4_STATUS_PROCESS_FAILED},                // no such track
        {hex16(kOtherKeyId), key, MP4_STATUS_PROCESS_FAILED}, // no such key id
        {"00112233-4455-6677-8899-aabbccddeeff", key, MP4_STATUS_INVALID_KEY_FORMAT},
        {"0011223344556677889900112233445g", key, MP4_STATUS_INVALID_KEY_FORMAT},
        {hex16(kKeyId), key.substr(1), MP4_STATUS_INVALID_KEY_FORMAT},
        {hex16(kKeyId), key.substr(1) + "z", MP4_STATUS_INVALID_KEY_FORMAT},
        {hex16(kKeyId), "", MP4_STATUS_INVALID_KEY_FORMAT},
        {"", key, MP4_STATUS_INVALID_KEY_FORMAT},
        {"0", key, MP4_STATUS_INVALID_KEY_FORMAT},
        {"-1", key, MP4_STATUS_INVALID_KEY_FORMAT},
        {"4294967296", key, MP4_STATUS_INVALID_KEY_FORMAT},
        {"1.5", key, MP4_STATUS_INVALID_KEY_FORMAT},
        {"0x", key, MP4_STATUS_INVALID_KEY_FORMAT},
    };
    for (const Case& c : cases) {
        const CallResult result = decrypt(input, {{c.keyId, c.key}});
        MP4_CHECK(result.status == c.status,
                  "key id '" + c.keyId + "' key '" + c.key + "': status " + std::to_string(result.status));
        if (c.status == MP4_STATUS_OK) {
            MP4_CHECK(result.output == clear, "key id '" + c.keyId + "' decrypts wrongly");
        }
    }

    // A NULL text is a parameter fault, also behind a valid key.
    Mp4DecryptKeyNative keys[2] = {{kRightKey.keyId.c_str(), kRightKey.key.c_str()}, {nullptr, key.c_str()}};
    std::uint8_t* out = nullptr;
    std::size_t size = 0;
    MP4_CHECK(mp4_decrypt_memory(input.data(), input.size(), &out, &size, keys, 2) ==
                  MP4_STATUS_INVALID_PARAMETERS,
              "NULL key id");

    // The key id wins over the track number whatever the order; of two keys
    // for one key id the first wins.
    const std::string wrong = hex16(kOtherKey);
    MP4_CHECK(decrypt(input, {{"1", wrong}, kRightKey}).output == clear, "track number won over key id");
    MP4_CHECK(decrypt(input, {kRightKey, {hex16(kKeyId), wrong}}).output == clear, "second key won");
    // A wrong key cannot be told from a right one: the result is noise.
    const CallResult garbled = decrypt(input, {{hex16(kKeyId), wrong}});
    MP4_CHECK(garbled.status == MP4_STATUS_OK && mdatPayload(garbled.output) != mdatPayload(clear),
              "wrong key gave the clear samples");
    MP4_CHECK(decrypt(input, {}).status == MP4_STATUS_PROCESS_FAILED, "no key at all");
    MP4_CHECK(decrypt(stream.init, {}).status == MP4_STATUS_PROCESS_FAILED, "init segment without key");
}

void testLayouts() {
    struct Case {
        const char* name;
        std::vector<SyntheticTrack> tracks;
    };
    std::vector<Case> cases;
    auto with = [](SyntheticTrack track, auto change) {
        change(track);
        return track;
    };
    const SyntheticTrack video = videoTrack();
    cases.push_back({"cenc, 8-byte IVs, subsamples", {video}});
    cases.push_back({"cenc, 16-byte IVs", {with(video, [](auto& t) { t.ivSize = 16; })}});
    cases.push_back({"cenc, whole samples", {with(video, [](auto& t) { t.subsamples = false; })}});
    cases.push_back({"cbcs 1:9, constant IV", {with(videoTrack("cbcs"), [](auto& t) {
                         t.ivSize = 0;
                         t.constantIv = SyntheticStream::bytes16(0x33);
                         t.cryptBlocks = 1;
                         t.skipBlocks = 9;
                     })}});
    cases.push_back({"cbcs 5:5, per-sample IVs", {with(videoTrack("cbcs"), [](auto& t) {
                         t.ivSize = 16;
                         t.cryptBlocks = 5;
                         t.skipBlocks = 5;
                     })}});
    cases.push_back({"cbcs audio, whole samples", {with(videoTrack("cbcs"), [](auto& t) {
                         t.audio = true;
                         t.ivSize = 0;
                         t.constantIv = SyntheticStream::bytes16(0x44);
                         t.subsamples = false;
                     })}});
    cases.push_back({"cens 1:9", {with(videoTrack("cens"), [](auto& t) {
                         t.cryptBlocks = 1;
                         t.skipBlocks = 9;
                     })}});
    cases.push_back({"cbc1", {with(videoTrack("cbc1"), [](auto& t) { t.ivSize = 16; })}});
    cases.push_back({"three runs", {with(video, [](auto& t) { t.runs = 3; })}});
    cases.push_back({"explicit base data offset", {with(video, [](auto& t) { t.explicitBase = true; })}});
    cases.push_back({"aux info in mdat", {with(video, [](auto& t) { t.auxInMdat = true; })}});
    cases.push_back({"clear samples by seig group", {with(video, [](auto& t) { t.clearEvery = 3; })}});
    cases.push_back(
        {"sample entry with a terminator", {with(video, [](auto& t) { t.entryTerminator = true; })}});
    cases.push_back({"protected video, clear audio", {video, with(video, [](auto& t) {
                                                          t.scheme.clear();
                                                          t.audio = true;
                                                          t.trackId = 2;
                                                      })}});
    cases.push_back({"two keys", {video, with(videoTrack("cbcs"), [](auto& t) {
                                      t.audio = true;
                                      t.trackId = 2;
                                      t.keyId = kOtherKeyId;
                                      t.key = kOtherKey;
                                      t.ivSize = 0;
                                      t.subsamples = false;
                                  })}});

    const std::vector<KeyText> keys = {kRightKey, {hex16(kOtherKeyId), hex16(kOtherKey)}};
    for (const Case& c : cases) {
        const SyntheticStream stream = SyntheticStream::build(c.tracks);
        const CallResult init = decrypt(stream.init, keys);
        MP4_CHECK(init.status == MP4_STATUS_OK && init.output == stream.clearInit,
                  std::string(c.name) + ": init segment, status " + std::to_string(init.status));
        const CallResult both = decrypt(concat(stream.init, stream.media), keys);
        MP4_CHECK(both.status == MP4_STATUS_OK,
                  std::string(c.name) + ": status " + std::to_string(both.status));
        MP4_CHECK(mdatPayload(both.output) == mdatPayload(stream.clearMedia),
                  std::string(c.name) + ": samples");
        MP4_CHECK(both.output == concat(stream.clearInit, stream.clearMedia),
                  std::string(c.name) + ": boxes");
        const CallResult media = split(both.output);
        MP4_CHECK(media.status == MP4_STATUS_OK && media.output == stream.clearMedia,
                  std::string(c.name) + ": split");
    }
}

void testClearInputPassesThrough() {
    const SyntheticStream stream = simpleStream();
    const Bytes clear = concat(stream.clearInit, stream.clearMedia);
    for (const auto& keys : {std::vector<KeyText>{}, std::vector<KeyText>{kRightKey}}) {
        const CallResult result = decrypt(clear, keys);
        MP4_CHECK(result.status == MP4_STATUS_OK && result.output == clear, "clear input changed");
    }
}

void testBoxSizeForms() {
    const SyntheticStream stream = simpleStream();
    const Bytes input = concat(stream.init, stream.media);
    const Bytes expected = concat(stream.clearInit, stream.clearMedia);

    // mdat with size 0 ("to the end of the file") stays that way.
    Bytes toEnd = input;
    store32(toEnd, topLevelOffset(toEnd, "mdat"), 0);
    Bytes toEndExpected = expected;
    store32(toEndExpected, topLevelOffset(toEndExpected, "mdat"), 0);
    const CallResult toEndResult = decrypt(toEnd, {kRightKey});
    MP4_CHECK(toEndResult.status == MP4_STATUS_OK && toEndResult.output == toEndExpected, "mdat of size 0");

    // A 64-bit largesize on the moov and on the mdat: sizes still fixed up.
    auto widen = [](Bytes bytes, const std::string& type, std::uint64_t extra) {
        const std::size_t at = topLevelOffset(bytes, type);
        const std::uint64_t size = load32(bytes, at) + 8 + extra;
        Bytes header(16);
        store32(header, 0, 1);
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + 8), header.begin() + 4);
        store32(header, 8, static_cast<std::uint32_t>(size >> 32));
        store32(header, 12, static_cast<std::uint32_t>(size));
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(at + 8));
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), header.begin(), header.end());
        return bytes;
    };
    // The mdat header grows by 8 bytes, so do the offsets that reach past it.
    auto widenMdat = [&widen](const Bytes& bytes) {
        Bytes wide = widen(bytes, "mdat", 0);
        const std::size_t trun = payloadOf(wide, {"moof", "traf", "trun"});
        store32(wide, trun + 8, load32(wide, trun + 8) + 8);
        const std::size_t reference = payloadOf(wide, {"sidx"}) + 24;
        store32(wide, reference, load32(wide, reference) + 8);
        return wide;
    };
    const CallResult large = decrypt(widenMdat(widen(input, "moov", 0)), {kRightKey});
    MP4_CHECK(large.status == MP4_STATUS_OK && large.output == widenMdat(widen(expected, "moov", 0)),
              "largesize boxes");

    struct Case {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> broken;
    broken.push_back({"largesize beyond the input", widen(input, "mdat", 1)});
    broken.push_back({"largesize of 2^64-1", [&] {
                          Bytes b = widen(input, "mdat", 0);
                          const std::size_t at = topLevelOffset(b, "mdat");
                          store32(b, at + 8, 0xFFFFFFFF);
                          store32(b, at + 12, 0xFFFFFFFF);
                          return b;
                      }()});
    broken.push_back({"32-bit size beyond the input", [&] {
                          Bytes b = input;
                          store32(b, topLevelOffset(b, "moov"), 0xFFFFFFF0);
                          return b;
                      }()});
    broken.push_back({"size below the header", [&] {
                          Bytes b = input;
                          store32(b, topLevelOffset(b, "moov"), 7);
                          return b;
                      }()});
    for (const Case& c : broken) {
        MP4_CHECK(decrypt(c.bytes, {kRightKey}).status == MP4_STATUS_INPUT_UNREADABLE, c.name);
        MP4_CHECK(split(c.bytes).status == MP4_STATUS_INPUT_UNREADABLE, std::string("split: ") + c.name);
    }
}

// Cut anywhere: whole top-level boxes from the moov on may still decrypt (or
// lack their samples), anything else is unreadable.
void testTruncation() {
    const SyntheticStream stream = simpleStream();
    const Bytes input = concat(stream.init, stream.media);
    std::vector<std::size_t> boundaries;
    for (const BoxSpan& box : boxesIn(input, 0, input.size())) {
        if (box.offset >= topLevelOffset(input, "moov")) {
            boundaries.push_back(box.offset + box.size);
        }
    }
    for (std::size_t length = 1; length < input.size(); ++length) {
        const Bytes cut(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(length));
        const bool onBoundary = std::find(boundaries.begin(), boundaries.end(), length) != boundaries.end();
        const std::int32_t status = decrypt(cut, {kRightKey}).status;
        if (onBoundary) {
            MP4_CHECK(status == MP4_STATUS_OK || status == MP4_STATUS_PROCESS_FAILED,
                      "cut at " + std::to_string(length));
        } else {
            MP4_CHECK(status == MP4_STATUS_INPUT_UNREADABLE,
                      "cut at " + std::to_string(length) + ": status " + std::to_string(status));
        }
    }
}

// Fields inside moov and moof that do not fit the rest of the file.
void testLyingFields() {
    const SyntheticStream stream = simpleStream();
    const Bytes input = concat(stream.init, stream.media);
    const std::size_t mediaStart = stream.init.size();
    const std::size_t trun = mediaStart + payloadOf(stream.media, {"moof", "traf", "trun"});
    const std::size_t senc = mediaStart + payloadOf(stream.media, {"moof", "traf", "senc"});
    const std::size_t tfhd = mediaStart + payloadOf(stream.media, {"moof", "traf", "tfhd"});
    const std::size_t sinf =
        payloadOf(stream.init, {"moov", "trak", "mdia", "minf", "stbl", "stsd", "encv", "sinf"});
    const std::size_t tenc = payloadOf(
        stream.init, {"moov", "trak", "mdia", "minf", "stbl", "stsd", "encv", "sinf", "schi", "tenc"});
    const std::size_t trak = payloadOf(stream.init, {"moov", "trak"}) - 8;

    struct Case {
        const char* name;
        std::size_t at;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"trun sample count 2^32-1", trun + 4, 0xFFFFFFFF},
        {"trun sample count one more", trun + 4, 13},
        {"senc sample count one less", senc + 4, 11},
        {"first subsample larger than the sample", senc + 8 + 8 + 2, 0xFFFF0000},
        {"data offset before the mdat", trun + 8, 8},
        {"data offset beyond the input", trun + 8, 0x7FFFFFF0},
        {"negative data offset", trun + 8, 0x80000000},
        {"track id without a trak", tfhd + 4, 9},
        {"trak larger than moov", trak, 0x00100000},
        {"sinf without frma", sinf + 4, 0x66726d62},
        {"tenc IV size 7", tenc + 4, 0x00000107},
        {"unknown scheme", sinf + 12 + 12, 0x61626364},
    };
    for (const Case& c : cases) {
        Bytes bytes = input;
        store32(bytes, c.at, c.value);
        const std::int32_t status = decrypt(bytes, {kRightKey}).status;
        MP4_CHECK(status == MP4_STATUS_PROCESS_FAILED,
                  std::string(c.name) + ": status " + std::to_string(status));
    }
}

// Random bytes and randomly damaged streams end in a status, never a crash;
// run under ASan/UBSan this also catches overreads and leaks.
void testRandomInput() {
    std::mt19937 random(1234);
    for (int round = 0; round < 200; ++round) {
        Bytes bytes(random() % 4096 + 1);
        for (auto& byte : bytes) {
            byte = static_cast<std::uint8_t>(random());
        }
        const std::int32_t status = decrypt(bytes, {kRightKey}).status;
        MP4_CHECK(status == MP4_STATUS_INPUT_UNREADABLE, "random bytes: status " + std::to_string(status));
        MP4_CHECK(split(bytes).status == MP4_STATUS_INPUT_UNREADABLE, "random bytes split");
    }
    const SyntheticStream stream = SyntheticStream::build({videoTrack(), [] {
                                                               SyntheticTrack t = videoTrack("cbcs");
                                                               t.trackId = 2;
                                                               t.ivSize = 0;
                                                               t.cryptBlocks = 1;
                                                               t.skipBlocks = 9;
                                                               t.clearEvery = 2;
                                                               return t;
                                                           }()});
    const Bytes input = concat(stream.init, stream.media);
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = input;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i) {
            bytes[random() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        }
        const std::int32_t status = decrypt(bytes, {kRightKey}).status;
        MP4_CHECK(status >= MP4_STATUS_OK && status <= MP4_STATUS_INVALID_KEY_FORMAT, "damaged stream");
        split(bytes);
    }
}

void testSplit() {
    const SyntheticStream stream = simpleStream();
    const Bytes clear = concat(stream.clearInit, stream.clearMedia);
    const std::size_t moofAt = topLevelOffset(stream.clearMedia, "moof");
    const Bytes withoutStyp =
        concat(stream.clearInit, Bytes(stream.clearMedia.begin() + static_cast<std::ptrdiff_t>(moofAt),
                                       stream.clearMedia.end()));
    Bytes notFragmented = stream.clearInit;
    notFragmented.insert(notFragmented.end(), {0, 0, 0, 12, 'm', 'd', 'a', 't', 1, 2, 3, 4});
    struct Case {
        const char* name;
        Bytes input;
        std::int32_t status;
        Bytes output;
    };
    const Case cases[] = {
        {"init + media", clear, MP4_STATUS_OK, stream.clearMedia},
        {"no styp: from the moof", withoutStyp, MP4_STATUS_OK,
         Bytes(stream.clearMedia.begin() + static_cast<std::ptrdiff_t>(moofAt), stream.clearMedia.end())},
        {"init only", stream.clearInit, MP4_STATUS_NO_MOVIE, {}},
        {"media only", stream.clearMedia, MP4_STATUS_NO_MOVIE, {}},
        {"moov then mdat", notFragmented, MP4_STATUS_NO_MOVIE, {}},
    };
    for (const Case& c : cases) {
        const CallResult result = split(c.input);
        MP4_CHECK(result.status == c.status,
                  std::string(c.name) + ": status " + std::to_string(result.status));
        MP4_CHECK(result.output == c.output, std::string(c.name) + ": output");
    }
}

} // namespace

int main() {
    testParameters();
    testKeyForms();
    testLayouts();
    testClearInputPassesThrough();
    testBoxSizeForms();
    testTruncation();
    testLyingFields();
    testRandomInput();
    testSplit();
    return report("mp4decrypt_ffi_test");
}
