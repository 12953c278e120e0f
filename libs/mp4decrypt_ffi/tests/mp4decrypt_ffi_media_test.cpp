// Segments packaged by shaka-packager (see media_fixture.sh): decrypting each
// scheme must give the clear packaging of the same stream. Writes the
// decrypted and clear streams for the frame comparison that follows.

#include "mp4_test_support.h"

#include <filesystem>

using namespace mp4test;

namespace {

const KeyText kVideoKey{"00112233445566778899aabbccddeeff", "0123456789abcdef0123456789abcdef"};
const KeyText kAudioKey{"ffeeddccbbaa99887766554433221100", "fedcba9876543210fedcba9876543210"};
const char* const kSchemes[] = {"cenc", "cbcs", "cens", "cbc1"};

struct Stream {
    std::string prefix;
    KeyText key;
};
const Stream kStreams[] = {{"v", kVideoKey}, {"a", kAudioKey}};

// Packaging times differ between two packager runs; nothing else may.
Bytes withoutTimes(Bytes bytes) {
    const auto moov = findBox(bytes, 0, bytes.size(), "moov");
    if (!moov) {
        return bytes;
    }
    auto clearTimes = [&bytes](const BoxSpan& box) {
        const std::size_t payload = box.offset + box.headerSize;
        const std::size_t width = bytes[payload] == 1 ? 16 : 8;
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(payload + 4), width, 0);
    };
    for (const BoxSpan& child : boxesIn(bytes, moov->offset + 8, moov->offset + moov->size)) {
        if (child.type == "mvhd") {
            clearTimes(child);
        } else if (child.type == "trak") {
            for (const BoxSpan& part : boxesIn(bytes, child.offset + 8, child.offset + child.size)) {
                if (part.type == "tkhd") {
                    clearTimes(part);
                } else if (part.type == "mdia") {
                    if (const auto mdhd = findBox(bytes, part.offset + 8, part.offset + part.size, "mdhd")) {
                        clearTimes(*mdhd);
                    }
                }
            }
        }
    }
    return bytes;
}

std::vector<std::string> segmentFiles(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> files;
    for (int number = 1; std::filesystem::exists(dir + "/" + prefix + "_" + std::to_string(number) + ".m4s");
         ++number) {
        files.push_back(prefix + "_" + std::to_string(number) + ".m4s");
    }
    return files;
}

void checkScheme(const std::string& dir, const std::string& scheme, const Stream& stream,
                 const std::vector<KeyText>& keys, bool writeOutput) {
    const std::string name = scheme + "/" + stream.prefix;
    const Bytes init = readFile(dir + "/" + scheme + "/" + stream.prefix + "_init.mp4");
    const Bytes clearInit = readFile(dir + "/clear/" + stream.prefix + "_init.mp4");
    MP4_CHECK(!init.empty() && !clearInit.empty(), name + ": fixture missing");

    const CallResult decryptedInit = decrypt(init, keys);
    MP4_CHECK(decryptedInit.status == MP4_STATUS_OK,
              name + ": init status " + std::to_string(decryptedInit.status));
    MP4_CHECK(withoutTimes(decryptedInit.output) == withoutTimes(clearInit),
              name + ": init differs from the clear one");

    Bytes decryptedStream = decryptedInit.output;
    Bytes clearStream = clearInit;
    const auto segments = segmentFiles(dir + "/" + scheme, stream.prefix);
    MP4_CHECK(segments.size() >= 2, name + ": too few segments");
    for (const std::string& file : segments) {
        const Bytes segment = readFile(dir + "/" + scheme + "/" + file);
        const Bytes clearSegment = readFile(dir + "/clear/" + file);
        const CallResult pair = decrypt(concat(init, segment), keys);
        MP4_CHECK(pair.status == MP4_STATUS_OK,
                  name + " " + file + ": status " + std::to_string(pair.status));
        const CallResult media = split(pair.output);
        MP4_CHECK(media.status == MP4_STATUS_OK,
                  name + " " + file + ": split status " + std::to_string(media.status));
        MP4_CHECK(mdatPayload(media.output) == mdatPayload(clearSegment),
                  name + " " + file + ": sample data differs");
        MP4_CHECK(media.output == clearSegment, name + " " + file + ": boxes differ from the clear segment");
        decryptedStream = concat(decryptedStream, media.output);
        clearStream = concat(clearStream, clearSegment);
    }
    if (writeOutput) {
        writeFile(dir + "/decrypted_" + scheme + "_" + stream.prefix + ".mp4", decryptedStream);
        writeFile(dir + "/clear_" + stream.prefix + ".mp4", clearStream);
    }
}

// Keys that do not fit real media.
void checkWrongKeys(const std::string& dir) {
    const Bytes pair = concat(readFile(dir + "/cenc/v_init.mp4"), readFile(dir + "/cenc/v_1.m4s"));
    const Bytes clearSamples = mdatPayload(readFile(dir + "/clear/v_1.m4s"));
    MP4_CHECK(decrypt(pair, {kAudioKey}).status == MP4_STATUS_PROCESS_FAILED, "another stream's key");
    MP4_CHECK(decrypt(pair, {{"2", kVideoKey.key}}).status == MP4_STATUS_PROCESS_FAILED,
              "another track number");
    const CallResult wrong = decrypt(pair, {{kVideoKey.keyId, kAudioKey.key}});
    MP4_CHECK(wrong.status == MP4_STATUS_OK && mdatPayload(wrong.output) != clearSamples, "wrong key");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mp4decrypt_ffi_media_test MEDIA_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (const char* scheme : kSchemes) {
        for (const Stream& stream : kStreams) {
            // Both streams carry track 1: the key by key id, both keys
            // given, and the key by track number must all decrypt alike.
            checkScheme(dir, scheme, stream, {stream.key}, false);
            checkScheme(dir, scheme, stream, {{"1", stream.key.key}}, false);
            checkScheme(dir, scheme, stream, {kVideoKey, kAudioKey}, true);
        }
    }
    checkWrongKeys(dir);
    return report("mp4decrypt_ffi_media_test");
}
