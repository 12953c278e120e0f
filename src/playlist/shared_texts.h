#pragma once

#include "utf8_decoder.h"

#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstring>

// Decodes a few UTF-8 texts into QStrings that share one allocation. A large
// playlist makes several texts per entry; one block each instead of one per
// text halves the parse's time in the allocator and its memory.
//
// Each QString points into the common block, which is freed with the last of
// them. Qt detaches a shared string before it changes it, and a sole owner
// may only grow into space no other string uses any more, so they behave as
// ordinary strings. Every text is followed by a terminating zero, as utf16()
// promises.
template <std::size_t N>
std::array<QString, N> decodeSharingOneBlock(const std::array<QByteArrayView, N>& pieces, QString& scratch) {
    std::array<qsizetype, N> sizes{};
    qsizetype room = 0;
    for (QByteArrayView piece : pieces)
        room += piece.size() + 6; // decode() and finish() slack, and the zero
    if (scratch.size() < room)
        scratch.resize(room);
    auto* const begin = reinterpret_cast<char16_t*>(scratch.data());
    char16_t* at = begin;
    for (std::size_t i = 0; i < N; ++i) {
        Utf8Decoder decoder(Utf8Decoder::Mode::Lenient);
        char16_t* const end = decoder.finish(decoder.decode(pieces[i], at));
        sizes[i] = end - at;
        *end = u'\0';
        at = end + 1;
    }

    std::array<QString, N> out;
    const qsizetype used = at - begin;
    if (used == qsizetype(N)) // all empty
        return out;
    auto [header, data] = QTypedArrayData<char16_t>::allocate(used);
    std::memcpy(data, begin, used * sizeof(char16_t));
    char16_t* text = data;
    bool first = true;
    for (std::size_t i = 0; i < N; ++i) {
        if (sizes[i] > 0) {
            if (!first)
                header->ref();
            first = false;
            out[i] = QString(QString::DataPointer(header, text, sizes[i]));
        }
        text += sizes[i] + 1;
    }
    return out;
}
