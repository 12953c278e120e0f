/*
 * Finds the Windows system proxy by running reg query against the Internet Settings key, first for
 * ProxyEnable and then for ProxyServer. It turns the answer into a "PROXY host:port" string.
 * read() without arguments plugs in the real process runner on Windows and yields nothing on other
 * systems. The overload takes any RegistryQuery, so its parsing steps need no real registry. Every
 * failure, including an exception derived from std::exception, ends in std::nullopt with a log
 * line.
 */
#include "windows_proxy_reader.h"

#include "shell/app_error.h"
#include "shell/logger_service.h"

#include <QRegularExpression>

#ifdef Q_OS_WIN
#include <QCoroProcess>
#include <QProcess>
#endif

const QString WindowsProxyReader::kInternetSettingsKey =
    QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");

namespace {

const QString kTag = QStringLiteral("[HttpClient] ");

// Builds "query <key> /v <value>", naming one value under the Internet Settings key.
QStringList queryArguments(const QString& value) {
    return {QStringLiteral("query"), WindowsProxyReader::kInternetSettingsKey, QStringLiteral("/v"), value};
}

std::optional<QString> notConfigured() {
    LoggerService::d(kTag + QStringLiteral("No Windows system proxy configured"));
    return std::nullopt;
}

#ifdef Q_OS_WIN
// A fixed program and argument list, no shell: nothing from outside reaches the command.
QCoro::Task<WindowsProxyReader::CommandResult> runReg(QStringList arguments) {
    QProcess process;
    // With merged channels, reg's error text lands in the same output the caller parses.
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = QStringLiteral("reg");
    auto coroutineProcess = qCoro(process);
    // Awaited as named tasks: GCC 12 mishandles temporaries inside co_await.
    QCoro::Task<bool> started = coroutineProcess.start(program, arguments);
    if (!co_await started)
        throw AppError(process.errorString());
    QCoro::Task<bool> finished = coroutineProcess.waitForFinished();
    if (!co_await finished)
        throw AppError(process.errorString());
    // A crashed process is reported as exit code -1. The output is decoded with the local 8-bit
    // code page.
    co_return WindowsProxyReader::CommandResult{
        process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromLocal8Bit(process.readAll())};
}
#endif

} // namespace

QCoro::Task<std::optional<QString>> WindowsProxyReader::read() {
#ifdef Q_OS_WIN
    // Wraps the coroutine function in the std::function that the overload takes.
    const RegistryQuery query = runReg;
    QCoro::Task<std::optional<QString>> reading = read(query);
    co_return co_await reading;
#else
    co_return std::nullopt;
#endif
}

QCoro::Task<std::optional<QString>> WindowsProxyReader::read(RegistryQuery query) {
    try {
        const QStringList enableQuery = queryArguments(QStringLiteral("ProxyEnable"));
        const CommandResult enable = co_await query(enableQuery);
        static const QRegularExpression enableRule(QStringLiteral(R"(ProxyEnable\s+REG_DWORD\s+0x(\d+))"));
        // Only a successful query whose digits read exactly "0" stops here. A failed query or
        // unreadable output still goes on to ProxyServer.
        if (enable.exitCode == 0) {
            const QRegularExpressionMatch m = enableRule.match(enable.output);
            if (m.hasMatch() && m.captured(1) == u'0') {
                LoggerService::d(kTag + QStringLiteral("Windows system proxy is disabled"));
                co_return std::nullopt;
            }
        }

        const QStringList serverQuery = queryArguments(QStringLiteral("ProxyServer"));
        const CommandResult server = co_await query(serverQuery);
        if (server.exitCode != 0)
            co_return notConfigured();
        static const QRegularExpression serverRule(QStringLiteral(R"(ProxyServer\s+REG_SZ\s+(.+))"));
        const QRegularExpressionMatch m = serverRule.match(server.output);
        const QString value = m.hasMatch() ? m.captured(1).trimmed() : QString();
        if (value.isEmpty())
            co_return notConfigured();
        // A value without ';' is one proxy for all protocols: host:8080 becomes "PROXY host:8080".
        if (!value.contains(u';')) {
            const QString proxy = QStringLiteral("PROXY ") + value;
            LoggerService::i(kTag + QStringLiteral("Found Windows system proxy: ") + proxy);
            co_return proxy;
        }
        // A per-protocol list such as http=a:80;https=b:443 prefers the http entry, giving "PROXY
        // a:80". A list with neither entry yields nothing.
        static const QRegularExpression httpRule(QStringLiteral("http=([^;]+)"));
        static const QRegularExpression httpsRule(QStringLiteral("https=([^;]+)"));
        if (const QRegularExpressionMatch http = httpRule.match(value); http.hasMatch()) {
            const QString proxy = QStringLiteral("PROXY ") + http.captured(1);
            LoggerService::i(kTag + QStringLiteral("Found Windows system HTTP proxy: ") + proxy);
            co_return proxy;
        }
        if (const QRegularExpressionMatch https = httpsRule.match(value); https.hasMatch()) {
            const QString proxy = QStringLiteral("PROXY ") + https.captured(1);
            LoggerService::i(kTag + QStringLiteral("Found Windows system HTTPS proxy: ") + proxy);
            co_return proxy;
        }
        co_return notConfigured();
    } catch (const std::exception& error) {
        LoggerService::w(kTag + QStringLiteral("Error reading Windows proxy: ") +
                         QString::fromUtf8(error.what()));
        co_return std::nullopt;
    }
}
