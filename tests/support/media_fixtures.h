#pragma once

#include <QString>

// Short test media made with ffmpeg at test time: the testsrc2 picture
// (320x240, 25 fps) with sine tones. Each returns an error text, empty on success.
class MediaFixtures {
public:
    MediaFixtures() = delete;

    // An HLS stream of 1-second segments: `dir`/index.m3u8 and its segments.
    static QString makeHls(const QString& dir, int seconds);

    // A progressive MP4 file with its index at the front.
    static QString makeMp4(const QString& path, int seconds);

    // A file with one video track, two audio tracks (English with the title
    // "English", French without title) and a German subtitle track: MP4 when
    // `path` ends in ".mp4", else Matroska.
    static QString makeMultiTrack(const QString& path, int seconds);

private:
    static QString run(const QStringList& arguments);
};
