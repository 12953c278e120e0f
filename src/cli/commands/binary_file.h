#pragma once

#include "cli/json_stream_writer.h"
#include "shell/app_error.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

// Whole-file reads and writes for the commands that work on MP4 segments.
namespace BinaryFile {

inline QByteArray read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

// Replaces the file only once all of it is written.
inline void write(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

// The MP4 library's result (DecryptionMemoryResult or SplitMemoryResult):
// its data written to `path`, its size as JSON on `out`.
template <typename Result>
int writeResult(const QString& verb, const Result& result, const QString& path, std::FILE* out) {
    if (!result.success)
        throw AppError(QStringLiteral("%1 failed: %2 (status %3)")
                           .arg(verb, result.errorMessage.value_or(QString()))
                           .arg(result.errorCode));
    write(path, *result.data);

    JsonStreamWriter json(out);
    json.beginObject();
    json.key(QLatin1StringView("bytes"));
    json.value(qint64(result.data->size()));
    json.endObject();
    json.lineBreak();
    return json.flush() ? 0 : 1;
}

} // namespace BinaryFile
