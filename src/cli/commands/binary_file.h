#pragma once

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

} // namespace BinaryFile
