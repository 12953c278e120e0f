#pragma once

#include <QByteArrayView>
#include <QString>

// Strict GBK (code page 936, as iconv's "GBK"): ASCII, 0x80 as the euro
// sign, and the mapped two-byte characters. Anything else is an error rather
// than a replacement character, so a failed decode tells text that is not GBK.
// Decodes in pieces; a character split between two pieces is joined.
class GbkDecoder {
public:
    // Writes the text of `bytes` at `out`, which has room for bytes.size() + 1
    // units, and returns the end of what was written; nullptr at the first
    // byte that is not GBK (error() then says which).
    char16_t* decode(QByteArrayView bytes, char16_t* out);

    // Ends the input; false when it stopped inside a two-byte character.
    bool finish();

    const QString& error() const { return m_error; }

    // The character of a two-byte sequence, or 0 when there is none.
    static char16_t pairToUnicode(uchar lead, uchar trail);

private:
    bool fail(qint64 offset, const char* what);

    int m_pendingLead = -1;
    qint64 m_offset = 0; // of the next byte given to decode()
    QString m_error;
};
