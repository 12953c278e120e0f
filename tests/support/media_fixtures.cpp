/*
 * Builds ffmpeg command lines for short synthetic test media and runs ffmpeg to completion. Each
 * maker joins the same pieces: two generated lavfi inputs bounded by a duration, fixed H.264 and
 * AAC encoder settings, and its own container arguments. run then adds quiet and overwrite flags
 * and turns any failure into an error text. makeMultiTrack also writes a temporary subtitle file
 * as a further input and deletes it when it returns.
 */
#include "media_fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>

namespace {

// Input 0 is the test picture and input 1 a 440 Hz tone. The trailing "-t" comes after both
// inputs, so ffmpeg reads it as an option of the output that follows; without it the lavfi sources
// would never end.
QStringList sources(int seconds) {
    return {QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("testsrc2=size=320x240:rate=25"),
            QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("sine=frequency=440"),
            QStringLiteral("-t"), QString::number(seconds)};
}

// With "-g 25" at 25 fps there is a keyframe every second, which lets the HLS muxer cut segments
// at the requested 1-second length.
const QStringList kVideo{QStringLiteral("-c:v"),      QStringLiteral("libx264"), QStringLiteral("-preset"),
                         QStringLiteral("ultrafast"), QStringLiteral("-g"),      QStringLiteral("25"),
                         QStringLiteral("-pix_fmt"),  QStringLiteral("yuv420p")};
const QStringList kAudio{QStringLiteral("-c:a"), QStringLiteral("aac")};

} // namespace

QString MediaFixtures::run(const QStringList& arguments) {
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} +
                     arguments);
    // Waits up to 120 s. A timeout, a crash or a nonzero exit code all produce an error text,
    // which carries ffmpeg's combined stdout and stderr because the channels were merged.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
        ffmpeg.exitCode() != 0)
        return QStringLiteral("ffmpeg failed: ") + ffmpeg.errorString() + u' ' +
               QString::fromLocal8Bit(ffmpeg.readAll());
    return {};
}

QString MediaFixtures::makeHls(const QString& dir, int seconds) {
    // The HLS muxer writes into `dir` but does not create it. "-hls_list_size 0" keeps every
    // segment in the playlist, and the vod type marks the list as finished.
    QDir().mkpath(dir);
    return run(sources(seconds) + kVideo + kAudio +
               QStringList{QStringLiteral("-f"), QStringLiteral("hls"), QStringLiteral("-hls_time"),
                           QStringLiteral("1"), QStringLiteral("-hls_list_size"), QStringLiteral("0"),
                           QStringLiteral("-hls_playlist_type"), QStringLiteral("vod"),
                           dir + QStringLiteral("/index.m3u8")});
}

QString MediaFixtures::makeMp4(const QString& path, int seconds) {
    return run(sources(seconds) + kVideo + kAudio +
               QStringList{QStringLiteral("-movflags"), QStringLiteral("+faststart"), path});
}

// The SRT file is written next to the output and fed to ffmpeg as input 3, after the second tone
// (880 Hz) as input 2. The maps take every stream of the four inputs in order, so output audio 0
// is the 440 Hz tone and audio 1 is the 880 Hz tone.
QString MediaFixtures::makeMultiTrack(const QString& path, int seconds) {
    const QString srt = path + QStringLiteral(".srt");
    QFile subtitles(srt);
    if (!subtitles.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write ") + srt;
    subtitles.write("1\n00:00:00,000 --> 00:00:30,000\nHallo\n");
    subtitles.close();
    // Removed afterwards: players pick up a subtitle file named like the video.
    const auto removeSrt = qScopeGuard([&] { subtitles.remove(); });
    // MP4 cannot carry SRT text, so its subtitles are converted to mov_text, while Matroska keeps
    // them as srt.
    const bool mp4 = path.endsWith(QStringLiteral(".mp4"));
    // The "-t" from sources() is followed here by another input, so it bounds that input. The
    // output therefore needs its own "-t" just before the path.
    return run(sources(seconds) +
               QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=880"), QStringLiteral("-i"), srt,
                           QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"),
                           QStringLiteral("1"), QStringLiteral("-map"), QStringLiteral("2"),
                           QStringLiteral("-map"), QStringLiteral("3")} +
               kVideo + kAudio +
               (mp4 ? QStringList{QStringLiteral("-c:s"), QStringLiteral("mov_text"),
                                  QStringLiteral("-movflags"), QStringLiteral("+faststart")}
                    : QStringList{QStringLiteral("-c:s"), QStringLiteral("srt")}) +
               QStringList{QStringLiteral("-metadata:s:a:0"), QStringLiteral("language=eng"),
                           QStringLiteral("-metadata:s:a:0"), QStringLiteral("title=English"),
                           QStringLiteral("-metadata:s:a:1"), QStringLiteral("language=fre"),
                           QStringLiteral("-metadata:s:s:0"), QStringLiteral("language=ger"),
                           QStringLiteral("-t"), QString::number(seconds), path});
}
