/*
 * Decodes strict GBK in pieces. decode copies ASCII runs, turns 0x80 into the euro sign and looks
 * each lead and trail pair up in a table. A lead byte that ends one piece is kept in m_pendingLead
 * and paired with the first byte of the next. m_offset counts the bytes given so far, so fail can
 * place an error in the whole input, and finish reports a lead left unpaired.
 */
#include "gbk_decoder.h"

#include "ascii_widen.h"

#include <cstdint>

namespace {

// Trail bytes 0x40 to 0x7E (63) and 0x80 to 0xFE (127) make 190 columns per lead.
constexpr int kTrailCount = 190;

const uint16_t kTable[] = {
#include "gbk_table.inc"
};
// One row per lead byte from 0x81 to 0xFE, 126 in all.
static_assert(sizeof(kTable) / sizeof(kTable[0]) == 126 * kTrailCount);

} // namespace

char16_t GbkDecoder::pairToUnicode(uchar lead, uchar trail) {
    if (lead < 0x81 || lead > 0xFE)
        return 0;
    int column;
    // Trail 0x7F is skipped, so 0x80 comes right after 0x7E: 0x7E gives column 62 and 0x80 gives
    // 0x80 - 0x41 = 63.
    if (trail >= 0x40 && trail <= 0x7E)
        column = trail - 0x40;
    else if (trail >= 0x80 && trail <= 0xFE)
        column = trail - 0x41;
    else
        return 0;
    // A table entry of 0 reaches the caller as no character.
    return kTable[(lead - 0x81) * kTrailCount + column];
}

bool GbkDecoder::fail(qint64 offset, const char* what) {
    m_error = QStringLiteral("%1 at byte offset %2").arg(QLatin1StringView(what)).arg(offset);
    return false;
}

char16_t* GbkDecoder::decode(QByteArrayView bytes, char16_t* out) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const auto* const begin = p;
    const auto* const end = p + bytes.size();
    // Offset of this piece's first byte in the whole input, used for error positions.
    const qint64 base = m_offset;
    m_offset += bytes.size();

    // A lead left from the previous piece pairs with this piece's first byte, and an error here is
    // placed at base - 1, the lead itself; an empty piece keeps the lead waiting.
    if (m_pendingLead >= 0 && p < end) {
        const char16_t c = pairToUnicode(uchar(m_pendingLead), *p);
        if (!c) {
            fail(base - 1, "Invalid GBK sequence");
            return nullptr;
        }
        *out++ = c;
        ++p;
        m_pendingLead = -1;
    }
    while (p < end) {
        const uchar b = *p;
        if (b < 0x80) {
            // The count advances both the input and the output, one unit per byte.
            const qsizetype n = widenAscii(p, end, out);
            p += n;
            out += n;
            continue;
        }
        if (b == 0x80) {
            *out++ = 0x20AC;
            ++p;
            continue;
        }
        if (b == 0xFF) {
            fail(base + (p - begin), "Invalid GBK byte");
            return nullptr;
        }
        // A lead byte at the end of the piece waits for its trail in the next call; nothing is
        // written for it yet.
        if (p + 1 == end) {
            m_pendingLead = b;
            break;
        }
        const char16_t c = pairToUnicode(b, p[1]);
        if (!c) {
            fail(base + (p - begin), "Invalid GBK sequence");
            return nullptr;
        }
        *out++ = c;
        p += 2;
    }
    return out;
}

bool GbkDecoder::finish() {
    if (m_pendingLead >= 0)
        return fail(m_offset - 1, "Truncated GBK sequence");
    return true;
}
