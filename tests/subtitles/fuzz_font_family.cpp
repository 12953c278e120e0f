// libFuzzer target: font files through the family-name reader, which must
// either give a name or refuse with AppError, never read outside the bytes.
// Run: font_family_fuzz CORPUS_DIR (seed it with a few .ttf files).
#include "shell/app_error.h"
#include "subtitles/font_family_reader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly `size` bytes, so the sanitizer sees any read past them.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const std::optional<QString> family = FontFamilyReader::read(bytes);
        if (family && *family != family->trimmed())
            std::abort();
    } catch (const AppError& error) {
        if (error.message().isEmpty())
            std::abort();
    }
    return 0;
}
