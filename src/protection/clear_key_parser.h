#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// Reads the ClearKey text of a playlist entry: a JSON Web Key set
// ({"keys":[{"kid":…,"k":…}]}, base64url) or one "kid:key" pair.
class ClearKeyParser {
public:
    // One map per key with the entries "kid" and "key".
    using KeyPairs = QList<QMap<QString, QString>>;

    ClearKeyParser() = delete;

    // The key pairs in the order written, or nothing when the text is in
    // neither form. Key ids from a JSON key set come back as lower-case
    // hexadecimal; a pair is taken exactly as written. Never throws; never
    // writes a key to the log.
    static std::optional<KeyPairs> parseClearKey(const QString& text);

    // base64url without padding -> lower-case hexadecimal. Throws AppError
    // (without echoing the text) when it does not decode.
    static QString base64UrlToHex(const QString& text);
};
