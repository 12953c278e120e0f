/*
 * Opens a guide file from a UTF-8 path and reads its raw bytes. Open and read failures become a
 * GuideError carrying a short reason, which guide_call then prefixes with the path.
 */
#include "file_source.h"

#include "guide_error.h"
#include "utf8.h"

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace epg_native {

namespace {

std::string describeErrno(int error) {
    if (error == ENOENT) {
        return "file not found";
    }
    // toValidUtf8 keeps the system's message valid UTF-8, as every reply text must be.
    return toValidUtf8(std::generic_category().message(error));
}

} // namespace

FileSource::FileSource(const std::string& utf8Path) {
    // Building the path from char8_t makes std::filesystem convert UTF-8 to the native encoding,
    // wide on Windows, so the same path string works on every platform.
    const std::filesystem::path path(
        std::u8string_view(reinterpret_cast<const char8_t*>(utf8Path.data()), utf8Path.size()));
#ifdef _WIN32
    const errno_t error = _wfopen_s(&m_file, path.c_str(), L"rb");
#else
    // errno is cleared first so a stale value is not reported. If fopen fails without setting it,
    // ENOENT and thus "file not found" is used.
    errno = 0;
    m_file = std::fopen(path.c_str(), "rb");
    const int error = errno;
#endif
    if (m_file == nullptr) {
        throw GuideError(describeErrno(error != 0 ? error : ENOENT));
    }
}

FileSource::~FileSource() {
    std::fclose(m_file);
}

size_t FileSource::read(uint8_t* destination, size_t capacity) {
    errno = 0;
    const size_t count = std::fread(destination, 1, capacity, m_file);
    // A count of 0 without the error flag is end of file and is returned as 0.
    if (count == 0 && std::ferror(m_file)) {
        throw GuideError(describeErrno(errno != 0 ? errno : EIO));
    }
    return count;
}

} // namespace epg_native
