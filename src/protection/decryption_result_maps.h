#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// The result maps the decryption path answers with.
namespace DecryptionResultMaps {

inline QVariantMap success(const QByteArray& data) {
    return {{QStringLiteral("success"), true}, {QStringLiteral("data"), data}};
}

inline QVariantMap failure(const QString& error) {
    return {{QStringLiteral("success"), false}, {QStringLiteral("error"), error}};
}

} // namespace DecryptionResultMaps
