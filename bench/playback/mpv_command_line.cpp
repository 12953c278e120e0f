/*
 * Times the mpv command-line player from process start to its first frame. The constructor finds
 * mpv and writes kScript into a temporary directory the object owns, keeping any failure in
 * m_error; open then returns a Run with ok false without starting anything. Otherwise open starts
 * mpv with the script and runs a local event loop that ends on the script's marker, the process
 * finishing or failing, or the giveUpMs timer.
 */
#include "mpv_command_line.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace {

// mpv's clock when the script loads is close to its own start.
constexpr char kScript[] =
    "local start = mp.get_time()\n"
    "mp.observe_property('time-pos', 'number', function(_, v)\n"
    "  if v and v > 0 then\n"
    "    io.stdout:write(string.format('FIRST_FRAME %.1f\\n', (mp.get_time() - start) * 1000))\n"
    "    io.stdout:flush(); mp.command('quit')\n"
    "  end\n"
    "end)\n";

} // namespace

MpvCommandLine::MpvCommandLine()
    : m_mpv(QStandardPaths::findExecutable(QStringLiteral("mpv"))) {
    if (m_mpv.isEmpty()) {
        m_error = QStringLiteral("the mpv command-line player is not installed");
        return;
    }
    m_script = m_dir.filePath(QStringLiteral("first_frame.lua"));
    QFile script(m_script);
    if (!m_dir.isValid() || !script.open(QIODevice::WriteOnly) || script.write(kScript) < 0)
        m_error = QStringLiteral("cannot write the first-frame script");
}

MpvCommandLine::Run MpvCommandLine::open(const QString& url, QSize window, int giveUpMs) const {
    Run run;
    if (!m_error.isEmpty())
        return run;
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        const QByteArray out = process.readAllStandardOutput();
        // Only the first marker counts; at + 12 skips "FIRST_FRAME " and leaves mpv's own figure,
        // e.g. "FIRST_FRAME 143.2" gives insideMs 143.2.
        if (const qsizetype at = out.indexOf("FIRST_FRAME "); !run.ok && at >= 0) {
            run.ok = true;
            run.insideMs = out.mid(at + 12).trimmed().toDouble();
            loop.quit();
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(giveUpMs, &loop, &QEventLoop::quit);

    QElapsedTimer clock;
    clock.start();
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(m_mpv, {QStringLiteral("--no-config"), QStringLiteral("--no-terminal"),
                          QStringLiteral("--ytdl=no"), QStringLiteral("--load-scripts=no"),
                          QStringLiteral("--ao=null"),
                          QStringLiteral("--geometry=%1x%2").arg(window.width()).arg(window.height()),
                          QStringLiteral("--script=") + m_script, url});
    loop.exec();
    if (run.ok)
        run.totalMs = double(clock.nsecsElapsed()) / 1e6;

    // On success the script has already told mpv to quit, so only a failed run is killed; the wait
    // for the process is outside the timing.
    if (!run.ok)
        process.kill();
    process.waitForFinished(giveUpMs);
    return run;
}
