#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Outcome of one in-memory split through the MP4 library.
struct SplitMemoryResult {
    bool success = false;
    int errorCode = 0;
    std::optional<QString> errorMessage;
    std::optional<QByteArray> data;

    static SplitMemoryResult succeeded(QByteArray output);
    static SplitMemoryResult failed(int code, QString message);
    // A failure with the message of a library status.
    static SplitMemoryResult fromErrorCode(int code);
    static QString errorMessageFor(int code);

    QString toString() const;
};
