#include "playlist_file_reader.h"

#include "playlist/playlist_text_decoder.h"
#include "shell/app_error.h"

#include <QFile>
#include <QFileInfo>

void PlaylistFileReader::read(const QString& path, M3UPlaylistReader& reader) {
    const auto failure = [&](const QString& reason) {
        return AppError(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + reason);
    };
    if (QFileInfo(path).isDir())
        throw failure(QStringLiteral("it is a directory"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw failure(file.errorString());
    try {
        if (file.isSequential()) {
            // A pipe cannot be read twice: take it whole.
            const QByteArray bytes = file.readAll();
            if (file.error() != QFileDevice::NoError)
                throw failure(file.errorString());
            reader.append(PlaylistTextDecoder::decodeAs(bytes, PlaylistTextDecoder::detect(bytes).encoding));
        } else {
            const auto detection = PlaylistTextDecoder::detect(file);
            PlaylistTextDecoder::decodeAs(file, detection.encoding,
                                          [&](QStringView text) { reader.append(text); });
        }
    } catch (const AppError& error) {
        if (file.error() != QFileDevice::NoError)
            throw failure(file.errorString());
        throw;
    }
    reader.finish();
}
