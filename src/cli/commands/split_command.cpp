// quorvel-cli split IN OUT: the media segment of a decrypted init + media
// segment pair, through the MP4 library.
#include "binary_file.h"
#include "cli/cli_command.h"
#include "command_session.h"
#include "protection/mp4_splitter.h"

namespace {

int split(const QStringList& arguments) {
    if (arguments.size() != 2)
        throw AppError(QStringLiteral("split takes IN OUT"));
    const QByteArray input = BinaryFile::read(arguments[0]);

    // The library is found beside the executable, which needs the application object.
    CommandSession session;
    const SplitMemoryResult result = Mp4Splitter::splitMemory(input);
    return BinaryFile::writeResult(QStringLiteral("split"), result, arguments[1], session.result());
}

} // namespace

QUORVEL_CLI_COMMAND(
    split, QStringLiteral("split"), QStringLiteral("IN OUT"),
    QStringLiteral("writes the media segment of a decrypted init + media segment pair to OUT"), split);
