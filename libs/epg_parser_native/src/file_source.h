#pragma once

#include "raw_source.h"

#include <cstdio>
#include <string>

namespace epg_native {

// A guide file on disk; the path is UTF-8 on every platform.
class FileSource : public RawSource {
public:
    explicit FileSource(const std::string& utf8Path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    size_t read(uint8_t* destination, size_t capacity) override;

private:
    std::FILE* m_file = nullptr;
};

} // namespace epg_native
