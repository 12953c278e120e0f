// quorvel-gen-m3u N SEED [--gbk] [--crlf] [--bom] > file
#include "playlist_generator.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char* argv[]) {
    PlaylistGenerator::Options options;
    // ENTRIES and SEED are both required; std::stoi and std::stoull throw on text without a
    // leading number or out of range, which counts as bad usage.
    bool ok = argc >= 3;
    if (ok) {
        try {
            options.entries = std::stoi(argv[1]);
            options.seed = std::stoull(argv[2]);
        } catch (const std::exception&) {
            ok = false;
        }
    }
    for (int i = 3; ok && i < argc; ++i) {
        if (!std::strcmp(argv[i], "--gbk"))
            options.gbk = true;
        else if (!std::strcmp(argv[i], "--crlf"))
            options.crlf = true;
        else if (!std::strcmp(argv[i], "--bom"))
            options.bom = true;
        else
            ok = false;
    }
    // Unknown flags and counts below 1 print the usage and exit with 2.
    if (!ok || options.entries < 1) {
        std::fputs("usage: quorvel-gen-m3u ENTRIES SEED [--gbk] [--crlf] [--bom] > FILE\n", stderr);
        return 2;
    }
    const QByteArray bytes = PlaylistGenerator::generate(options);
    // Exits 0 only when every byte reached stdout, otherwise 1.
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) ? 0 : 1;
}
