// quorvel-cli decrypt IN OUT KID:KEY...: decrypts an initialisation segment,
// or an initialisation segment followed by media segments, through the MP4 library.
#include "binary_file.h"
#include "cli/cli_command.h"
#include "command_session.h"
#include "protection/mp4_decryptor.h"

namespace {

QList<DecryptionKey> keysOf(const QStringList& pairs) {
    QList<DecryptionKey> keys;
    for (const QString& pair : pairs) {
        const QStringList parts = pair.split(u':');
        // The text holds a key: the message must not repeat it.
        if (parts.size() != 2)
            throw AppError(QStringLiteral("key %1 is not KID:KEY").arg(keys.size() + 1));
        keys.append({parts[0], parts[1]});
    }
    return keys;
}

int decrypt(const QStringList& arguments) {
    if (arguments.size() < 3)
        throw AppError(QStringLiteral("decrypt takes IN OUT KID:KEY..."));
    const QList<DecryptionKey> keys = keysOf(arguments.mid(2));
    const QByteArray input = BinaryFile::read(arguments[0]);

    // The library is found beside the executable, which needs the application object.
    CommandSession session;
    const DecryptionMemoryResult result = Mp4Decryptor::decryptMemory(input, keys);
    return BinaryFile::writeResult(QStringLiteral("decrypt"), result, arguments[1], session.result());
}

} // namespace

QUORVEL_CLI_COMMAND(decrypt, QStringLiteral("decrypt"), QStringLiteral("IN OUT KID:KEY..."),
                    QStringLiteral("decrypts an init segment, or init + media segments, into OUT; "
                                   "KID is 32 hex digits or a track number"),
                    decrypt);
