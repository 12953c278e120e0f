#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Outcome of one in-memory decryption through the MP4 library.
struct DecryptionMemoryResult {
    bool success = false;
    int errorCode = 0;
    std::optional<QString> errorMessage;
    std::optional<QByteArray> data;

    static DecryptionMemoryResult succeeded(QByteArray output);
    static DecryptionMemoryResult failed(int code, QString message);
    // A failure with the message of a library status.
    static DecryptionMemoryResult fromErrorCode(int code);
    static QString errorMessageFor(int code);

    QString toString() const;
};
