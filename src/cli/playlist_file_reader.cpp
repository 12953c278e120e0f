/*
 * Opens the file, gets a reader from start, and feeds it the text: a sequential device is read
 * whole and decoded in the detected encoding, and a seekable file goes to detectAndRead, whose
 * callbacks pass UTF-8 bytes, decoded text, or a switch to a fresh reader. An AppError raised
 * meanwhile gives way to the file's own error when the file has one.
 */
#include "playlist_file_reader.h"

#include "playlist/playlist_text_decoder.h"
#include "shell/app_error.h"

#include <QFile>
#include <QFileInfo>

void PlaylistFileReader::read(const QString& path, const std::function<M3UPlaylistReader&()>& start) {
    const auto failure = [&](const QString& reason) {
        return AppError(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + reason);
    };
    if (QFileInfo(path).isDir())
        throw failure(QStringLiteral("it is a directory"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw failure(file.errorString());
    // A pointer, since the last callback below replaces the reader.
    M3UPlaylistReader* reader = &start();
    try {
        if (file.isSequential()) {
            // A pipe cannot be read twice: take it whole.
            const QByteArray bytes = file.readAll();
            if (file.error() != QFileDevice::NoError)
                throw failure(file.errorString());
            reader->append(PlaylistTextDecoder::decodeAs(bytes, PlaylistTextDecoder::detect(bytes).encoding));
        } else {
            // A UTF-8 file is parsed, as it is, while its encoding is being checked.
            PlaylistTextDecoder::detectAndRead(
                file, [&](QByteArrayView bytes) { reader->appendUtf8(bytes); },
                [&](QStringView text) { reader->append(text); }, [&] { reader = &start(); });
        }
    } catch (const AppError& error) {
        // A read failure on the file is reported rather than what the reader made of the cut-off
        // text.
        if (file.error() != QFileDevice::NoError)
            throw failure(file.errorString());
        throw;
    }
    reader->finish();
}
