/*
 * Builds split results: a success that carries data, or a failure that carries a code and a text.
 * fromErrorCode takes the text from a fixed table of the library's statuses.
 */
#include "split_memory_result.h"

SplitMemoryResult SplitMemoryResult::succeeded(QByteArray output) {
    SplitMemoryResult result;
    result.success = true;
    result.data = std::move(output);
    return result;
}

SplitMemoryResult SplitMemoryResult::failed(int code, QString message) {
    SplitMemoryResult result;
    result.errorCode = code;
    result.errorMessage = std::move(message);
    return result;
}

// Example: fromErrorCode(5) gives errorCode 5 with the "No movie found" text, while
// fromErrorCode(7) gives "Unknown error: 7".
SplitMemoryResult SplitMemoryResult::fromErrorCode(int code) {
    return failed(code, errorMessageFor(code));
}

QString SplitMemoryResult::errorMessageFor(int code) {
    switch (code) {
    case 1:
        return QStringLiteral("Invalid parameters");
    case 2:
        return QStringLiteral("Failed to open input file");
    case 3:
        return QStringLiteral("Failed to create output file");
    case 4:
        return QStringLiteral("Split process failed");
    case 5:
        return QStringLiteral("No movie found in file (not a valid MP4 or not fragmented)");
    default:
        return QStringLiteral("Unknown error: %1").arg(code);
    }
}

// A success prints its byte count, or 0 when data is absent. A failure prints its code and
// message, with the message empty when unset.
QString SplitMemoryResult::toString() const {
    if (success)
        return QStringLiteral("SplitMemoryResult: Success (%1 bytes)").arg(data ? data->size() : 0);
    return QStringLiteral("SplitMemoryResult: Error (%1) - ").arg(errorCode) +
           errorMessage.value_or(QString());
}
