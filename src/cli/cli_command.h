#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// One subcommand of quorvel-cli. A command lives in one file under
// commands/ and registers itself with QUORVEL_CLI_COMMAND; the build picks
// up every file there.
struct CliCommand {
    QString name;     // "parse-m3u"
    QString argument; // shown after the name in the usage, e.g. "FILE"
    QString summary;
    // Gets the arguments after the name; returns the exit status. Writes its
    // result to stdout; throws AppError for a failure the user should see.
    std::function<int(const QStringList& arguments)> run;
};

class CliCommands {
public:
    CliCommands() = delete;

    static bool add(CliCommand command);
    static const CliCommand* find(const QString& name);
    // Sorted by name.
    static QList<CliCommand> all();

    // See keepUntilExit().
    static void keep(const void* object);
};

// Keeps `object` alive, undestroyed, until the process ends: quorvel-cli
// exits without freeing, since freeing a few hundred thousand records one by
// one costs more than the system taking the memory back at once.
template <typename T>
T& keepUntilExit(std::unique_ptr<T> object) {
    T& kept = *object;
    CliCommands::keep(object.release());
    return kept;
}

#define QUORVEL_CLI_COMMAND(id, ...)                                                                         \
    [[maybe_unused]] static const bool id##Registered = CliCommands::add(CliCommand{__VA_ARGS__})
