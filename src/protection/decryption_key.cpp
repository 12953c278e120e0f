/*
 * Checks the written form of a key and its key id before decryption, using isHex for both.
 */
#include "decryption_key.h"

namespace {

constexpr qsizetype kHexLength = 32;

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The integer forms a track number may be written in; the library itself
// decides which values are real track numbers.
bool isIntegerText(const QString& text) {
    // The sign is dropped, and the rest must fit in 64 unsigned bits. "0x1F" and "-5" pass, while
    // "" and "0x" fail.
    QStringView digits = QStringView(text).trimmed();
    if (digits.startsWith(u'+') || digits.startsWith(u'-'))
        digits = digits.mid(1);
    bool ok = false;
    if (digits.startsWith(u"0x") || digits.startsWith(u"0X")) {
        digits = digits.mid(2);
        if (!DecryptionKey::isHex(digits.toString()))
            return false;
        (void)digits.toULongLong(&ok, 16);
        return ok;
    }
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return false;
    }
    (void)digits.toULongLong(&ok, 10);
    return ok;
}

} // namespace

bool DecryptionKey::isHex(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!isHexDigit(c))
            return false;
    }
    return true;
}

bool DecryptionKey::isValidForDecryption() const {
    if (key.size() != kHexLength || !isHex(key))
        return false;
    // A 32-character id must be hexadecimal, so a 32-digit decimal number is read as a key id,
    // never as a track number.
    if (keyId.size() == kHexLength)
        return isHex(keyId);
    return isIntegerText(keyId);
}
