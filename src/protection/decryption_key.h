#pragma once

#include <QString>

// A ClearKey content key as the MP4 decryption receives it: the key as 32
// hexadecimal digits, and either a 32-digit key id or a track number.
struct DecryptionKey {
    QString keyId;
    QString key;

    // The whole text is hexadecimal digits, at least one.
    static bool isHex(const QString& text);

    // The key is 32 hexadecimal digits and the key id is either 32
    // hexadecimal digits or, at any other length, an integer (decimal with an
    // optional sign, or hexadecimal after "0x"; surrounding white space allowed).
    bool isValidForDecryption() const;
};
