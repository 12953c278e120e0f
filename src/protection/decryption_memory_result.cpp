/*
 * Builds decryption results and maps the library's numeric status codes to messages.
 */
#include "decryption_memory_result.h"

DecryptionMemoryResult DecryptionMemoryResult::succeeded(QByteArray output) {
    DecryptionMemoryResult result;
    result.success = true;
    result.data = std::move(output);
    return result;
}

// Only succeeded() sets success; a failure carries its code and message and no data.
DecryptionMemoryResult DecryptionMemoryResult::failed(int code, QString message) {
    DecryptionMemoryResult result;
    result.errorCode = code;
    result.errorMessage = std::move(message);
    return result;
}

DecryptionMemoryResult DecryptionMemoryResult::fromErrorCode(int code) {
    return failed(code, errorMessageFor(code));
}

// Codes 1 to 5 have fixed texts; any other code, such as 7, gives "Unknown error: 7".
QString DecryptionMemoryResult::errorMessageFor(int code) {
    switch (code) {
    case 1:
        return QStringLiteral("Invalid parameters");
    case 2:
        return QStringLiteral("Failed to open input file");
    case 3:
        return QStringLiteral("Failed to open output file");
    case 4:
        return QStringLiteral("Decryption process failed");
    case 5:
        return QStringLiteral("Invalid decryption key format");
    default:
        return QStringLiteral("Unknown error: %1").arg(code);
    }
}

// On success it reports the data size, or 0 without data; on failure it appends the message, or
// nothing when there is none.
QString DecryptionMemoryResult::toString() const {
    if (success)
        return QStringLiteral("DecryptionMemoryResult: Success (%1 bytes)").arg(data ? data->size() : 0);
    return QStringLiteral("DecryptionMemoryResult: Error (%1) - ").arg(errorCode) +
           errorMessage.value_or(QString());
}
