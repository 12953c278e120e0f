#pragma once

#include <QSize>
#include <QString>
#include <QTemporaryDir>

// The VLC command-line player (cvlc) as the yardstick for the VLC engine's
// first frame: it opens an address with the dummy audio output and reports,
// in its debug log, when its decoder hands over the first picture. VLC
// refuses to run as root, so under root it runs as "nobody" with a copy of
// the display's X authority it can read.
class VlcCommandLine {
public:
    struct Run {
        bool ok = false;
        double totalMs = 0; // from process start to the first picture
    };

    VlcCommandLine();

    // Empty when cvlc is missing.
    QString error() const { return m_error; }

    // Opens `url` in a window of `window` pixels, waits for the first
    // picture, then stops cvlc (not timed). Fails after `giveUpMs`.
    Run open(const QString& url, QSize window, int giveUpMs) const;

private:
    QTemporaryDir m_dir;
    QString m_cvlc;
    QString m_error;
};
