#pragma once

#include "epg_channel.h"
#include "epg_programme.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace bridge {

// Writes values in the guide library's little-endian call encoding into a
// growable buffer. The buffer comes from the library's allocator when one is
// given (so it can be handed over with a call), from the C heap otherwise.
// Throws AppError when the buffer cannot grow or a text exceeds the 32-bit count.
class WireWriter {
public:
    struct Allocator {
        uint8_t* (*create)(int32_t capacity);
        uint8_t* (*resize)(uint8_t* buffer, int32_t capacity);
        void (*destroy)(uint8_t* buffer);
    };

    struct Buffer {
        uint8_t* data;
        int32_t capacity;
        int32_t length;
    };

    explicit WireWriter(Allocator allocator = heapAllocator(), int32_t initialCapacity = 8);
    ~WireWriter();
    WireWriter(WireWriter&& other) noexcept;
    WireWriter(const WireWriter&) = delete;
    WireWriter& operator=(const WireWriter&) = delete;
    WireWriter& operator=(WireWriter&&) = delete;

    void writeBool(bool value);
    void writeInt32(int32_t value);
    void writeInt64(int64_t value);
    void writeByteList(QByteArrayView bytes);
    void writeText(const QString& text);
    void writeOptionalText(const std::optional<QString>& text);
    void writeTextList(const QStringList& texts);
    void writeChannel(const EpgChannel& channel);
    void writeProgramme(const EpgProgramme& programme);
    void writeChannelList(const QList<EpgChannel>& channels);
    void writeProgrammeList(const QList<EpgProgramme>& programmes);

    QByteArray bytes() const;
    // Gives the buffer away; the writer is empty afterwards.
    Buffer release();

    static Allocator heapAllocator();

private:
    void append(const void* bytes, qsizetype count);

    Allocator m_allocator;
    uint8_t* m_data = nullptr;
    int32_t m_capacity = 0;
    int32_t m_length = 0;
};

} // namespace bridge
