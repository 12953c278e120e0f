// quorvel-cli split IN OUT: the media segment of a decrypted init + media
// segment pair, through the MP4 library.
#include "binary_file.h"
#include "cli/cli_command.h"
#include "cli/json_stream_writer.h"
#include "protection/mp4_splitter.h"

#include <QCoreApplication>
#include <optional>

namespace {

int split(const QStringList& arguments) {
    if (arguments.size() != 2)
        throw AppError(QStringLiteral("split takes IN OUT"));
    const QByteArray input = BinaryFile::read(arguments[0]);

    // The library is found beside the executable, which needs the application object.
    int argc = 1;
    char name[] = "quorvel-cli";
    char* argv[] = {name, nullptr};
    std::optional<QCoreApplication> application;
    if (!QCoreApplication::instance())
        application.emplace(argc, argv);
    const SplitMemoryResult result = Mp4Splitter::splitMemory(input);
    if (!result.success)
        throw AppError(QStringLiteral("split failed: %1 (status %2)")
                           .arg(result.errorMessage.value_or(QString()))
                           .arg(result.errorCode));
    BinaryFile::write(arguments[1], *result.data);

    JsonStreamWriter out(stdout);
    out.beginObject();
    out.key(QLatin1StringView("bytes"));
    out.value(qint64(result.data->size()));
    out.endObject();
    out.lineBreak();
    return out.flush() ? 0 : 1;
}

} // namespace

QUORVEL_CLI_COMMAND(
    split, QStringLiteral("split"), QStringLiteral("IN OUT"),
    QStringLiteral("writes the media segment of a decrypted init + media segment pair to OUT"), split);
