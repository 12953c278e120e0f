#include "cli_command.h"

#include <algorithm>
#include <iterator>

namespace {

// Filled during static initialisation, read-only afterwards.
QList<CliCommand>& registry() {
    static QList<CliCommand> commands;
    return commands;
}

// A plain array: it is never destroyed, and leak checkers see what it holds.
const void* g_kept[64];
int g_keptCount = 0;

} // namespace

void CliCommands::keep(const void* object) {
    if (g_keptCount < int(std::size(g_kept)))
        g_kept[g_keptCount++] = object;
}

bool CliCommands::add(CliCommand command) {
    registry().append(std::move(command));
    return true;
}

const CliCommand* CliCommands::find(const QString& name) {
    for (const CliCommand& command : registry())
        if (command.name == name)
            return &command;
    return nullptr;
}

QList<CliCommand> CliCommands::all() {
    QList<CliCommand> out = registry();
    std::sort(out.begin(), out.end(),
              [](const CliCommand& a, const CliCommand& b) { return a.name < b.name; });
    return out;
}
