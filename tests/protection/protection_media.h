#pragma once

// The protected DASH media that the MP4 library's tests generate with ffmpeg
// and shaka-packager: MEDIA/{clear,cenc,cbcs,…}/{v,a}_{init.mp4,N.m4s}, video
// and audio each as track 1 with its own key.

#include <QFile>
#include <QString>
#include <QTest>

namespace ProtectionMedia {

inline const QString kVideoKeyId = QStringLiteral("00112233445566778899aabbccddeeff");
inline const QString kVideoKey = QStringLiteral("0123456789abcdef0123456789abcdef");
inline const QString kAudioKeyId = QStringLiteral("ffeeddccbbaa99887766554433221100");
inline const QString kAudioKey = QStringLiteral("fedcba9876543210fedcba9876543210");

// The media directory; empty when the build has no generated media.
inline QString directory() {
    return qEnvironmentVariable("QUORVEL_MP4_MEDIA");
}

// One file of the media: "cenc/v_init.mp4". Fails the test when missing.
inline QByteArray read(const QString& name) {
    QFile file(directory() + u'/' + name);
    if (!file.open(QIODevice::ReadOnly)) {
        QTest::qFail(qPrintable(QStringLiteral("media missing: ") + file.fileName()), __FILE__, __LINE__);
        return {};
    }
    return file.readAll();
}

// Box types that only a protected initialisation segment carries.
inline bool initHasProtectionBoxes(const QByteArray& mp4) {
    for (const char* type : {"encv", "enca", "sinf", "tenc", "pssh", "senc", "saiz", "saio"}) {
        if (mp4.contains(type))
            return true;
    }
    return false;
}

} // namespace ProtectionMedia

#define PROTECTION_MEDIA_REQUIRED()                                                                          \
    do {                                                                                                     \
        if (ProtectionMedia::directory().isEmpty())                                                          \
            QSKIP("this build generates no protected media (needs bash, ffmpeg and shaka-packager)");        \
    } while (false)
