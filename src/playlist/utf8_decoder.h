#pragma once

#include <QByteArrayView>
#include <QString>

// UTF-8 to UTF-16 in pieces (a sequence split between pieces is joined).
// Strict mode stops at the first malformed sequence (overlong forms,
// surrogates and values above U+10FFFF included); lenient mode writes one
// U+FFFD per maximal malformed subpart, as web browsers do.
class Utf8Decoder {
public:
    enum class Mode { Strict, Lenient };

    explicit Utf8Decoder(Mode mode)
        : m_lenient(mode == Mode::Lenient) {}

    // Writes the text of `bytes` at `out`, which has room for bytes.size() + 4
    // units, and returns the end of what was written; nullptr in strict mode
    // at the first malformed sequence (error() then says where).
    char16_t* decode(QByteArrayView bytes, char16_t* out);

    // Ends the input. A sequence cut off by the end is an error in strict mode
    // (nullptr) and one U+FFFD in lenient mode. Room needed at `out`: 1 unit.
    char16_t* finish(char16_t* out);

    // decode() without the text, for strict mode: whether `bytes` continue
    // well-formed UTF-8 (finish() ends the input as for decode()).
    bool validate(QByteArrayView bytes);
    // UTF-16 units of what validate() has accepted so far.
    qint64 validatedUnits() const { return m_units; }

    const QString& error() const { return m_error; }

private:
    char16_t* fail(qint64 offset);

    bool m_lenient;
    int m_needed = 0; // continuation bytes still expected
    char32_t m_codePoint = 0;
    uchar m_lower = 0x80;
    uchar m_upper = 0xBF;
    qint64 m_offset = 0; // of the next byte given to decode()
    qint64 m_units = 0;
    QString m_error;
};
