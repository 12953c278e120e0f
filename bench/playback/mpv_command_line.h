#pragma once

#include <QSize>
#include <QString>
#include <QTemporaryDir>

// The mpv command-line player as the yardstick for our own first frame: it
// opens an address with the null audio output and no user configuration,
// and a small script reports when the position first passes 0 (the same
// sign of a first frame as the application's).
class MpvCommandLine {
public:
    struct Run {
        bool ok = false;
        double totalMs = 0;  // from process start to the first frame
        double insideMs = 0; // from mpv's own start (its script loading)
    };

    MpvCommandLine();

    // Empty when mpv is missing or the script could not be written.
    QString error() const { return m_error; }

    // Opens `url` in a window of `window` pixels and waits for the first
    // frame, then for mpv to quit (not timed). Fails after `giveUpMs`.
    Run open(const QString& url, QSize window, int giveUpMs) const;

private:
    QTemporaryDir m_dir;
    QString m_mpv;
    QString m_script;
    QString m_error;
};
