#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Reads the user's system proxy from the Windows registry through the "reg"
// tool: "PROXY host:port", or nothing when none is set, the proxy is
// disabled, or anything fails. Other systems have no such setting.
class WindowsProxyReader {
public:
    WindowsProxyReader() = delete;

    struct CommandResult {
        int exitCode = -1;
        QString output;
    };
    // Runs "reg" with the given arguments; throws AppError when it cannot run.
    using RegistryQuery = std::function<QCoro::Task<CommandResult>(QStringList arguments)>;

    static QCoro::Task<std::optional<QString>> read();

    // The reading steps over any way of querying the registry.
    static QCoro::Task<std::optional<QString>> read(RegistryQuery query);

    static const QString kInternetSettingsKey;
};
