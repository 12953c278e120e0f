/*
 * Times cvlc from process start to the first picture it reports in its verbose log. The
 * constructor only finds cvlc and checks the temporary directory. open builds the arguments, wraps
 * them in runuser when running as root, then runs a local event loop fed from cvlc's standard
 * error until the marker, the process ending or failing, or the giveUpMs timer. cvlc is stopped
 * afterwards, outside the timing.
 */
#include "vlc_command_line.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// On Windows there is no effective user ID to check, so the root path is never taken.
bool runningAsRoot() {
#ifdef _WIN32
    return false;
#else
    return geteuid() == 0;
#endif
}

} // namespace

VlcCommandLine::VlcCommandLine()
    : m_cvlc(QStandardPaths::findExecutable(QStringLiteral("cvlc"))) {
    if (m_cvlc.isEmpty())
        m_error = QStringLiteral("the VLC command-line player (cvlc) is not installed");
    else if (!m_dir.isValid())
        m_error = QStringLiteral("no temporary directory for cvlc");
}

VlcCommandLine::Run VlcCommandLine::open(const QString& url, QSize window, int giveUpMs) const {
    Run run;
    if (!m_error.isEmpty())
        return run;
    QString program = m_cvlc;
    QStringList arguments{QStringLiteral("-vv"),
                          QStringLiteral("--no-video-title-show"),
                          QStringLiteral("--aout=dummy"),
                          QStringLiteral("--width=%1").arg(window.width()),
                          QStringLiteral("--height=%1").arg(window.height()),
                          url};
    if (runningAsRoot()) {
        const QString authority = m_dir.filePath(QStringLiteral("xauthority"));
        // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
        QFile::remove(authority);
        QFile::copy(qEnvironmentVariable("XAUTHORITY"), authority);
        QFile::setPermissions(authority, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        QFile::setPermissions(m_dir.path(),
                              QFile::permissions(m_dir.path()) | QFile::ReadOther | QFile::ExeOther);
        // The command becomes runuser -u nobody -- env HOME=<dir> XAUTHORITY=<copy> cvlc followed
        // by the original arguments; the permissions above let nobody enter the directory and read
        // the copy.
        arguments = QStringList{QStringLiteral("-u"),
                                QStringLiteral("nobody"),
                                QStringLiteral("--"),
                                QStringLiteral("env"),
                                QStringLiteral("HOME=") + m_dir.path(),
                                QStringLiteral("XAUTHORITY=") + authority,
                                m_cvlc} +
                    arguments;
        program = QStandardPaths::findExecutable(QStringLiteral("runuser"));
    }

    QProcess process;
    QEventLoop loop;
    QByteArray seen;
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, [&] {
        seen += process.readAllStandardError();
        if (!run.ok && seen.contains("Received first picture")) {
            run.ok = true;
            loop.quit();
        }
        // Keeping the text from the last newline on lets a marker split across two reads still
        // match, e.g. "...\nReceived fi" keeps "\nReceived fi"; a newline at index 0 removes
        // nothing.
        if (const qsizetype lastLine = seen.lastIndexOf('\n'); lastLine > 0)
            seen.remove(0, lastLine); // the marker is looked for line by line
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(giveUpMs, &loop, &QEventLoop::quit);

    QElapsedTimer clock;
    clock.start();
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    loop.exec();
    if (run.ok)
        run.totalMs = double(clock.nsecsElapsed()) / 1e6;
    // Terminates first and kills only if cvlc is still running after 3 s.
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
    return run;
}
