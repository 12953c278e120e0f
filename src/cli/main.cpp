// quorvel-cli: the core of the player from the command line, for diagnostics
// and benchmarks. Results go to stdout as JSON; failures to stderr as one line.
#include "cli_command.h"
#include "process_memory.h"
#include "shell/app_error.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

namespace {

void printUsage(std::FILE* out) {
    QString text = QStringLiteral("usage: quorvel-cli COMMAND [ARGUMENTS]\n\ncommands:\n");
    for (const CliCommand& command : CliCommands::all())
        text += QStringLiteral("  %1 %2\n      %3\n").arg(command.name, command.argument, command.summary);
    std::fputs(text.toLocal8Bit().constData(), out);
}

void printError(const QString& message) {
    QString line = message;
    line.replace(u'\n', u' ');
    std::fputs(("quorvel-cli: " + line + u'\n').toLocal8Bit().constData(), stderr);
}

} // namespace

int main(int argc, char* argv[]) {
    ProcessMemory::preferHugePages();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments.isEmpty() || arguments.first() == u"--help" || arguments.first() == u"-h") {
        printUsage(arguments.isEmpty() ? stderr : stdout);
        return arguments.isEmpty() ? 2 : 0;
    }
    const CliCommand* command = CliCommands::find(arguments.first());
    if (!command) {
        printError(QStringLiteral("unknown command \"%1\"").arg(arguments.first()));
        printUsage(stderr);
        return 2;
    }
    arguments.removeFirst();
    int status = 1;
    try {
        status = command->run(arguments);
        if (status != 0 && std::ferror(stdout))
            printError(QStringLiteral("cannot write the output"));
    } catch (const AppError& error) {
        printError(error.message());
    } catch (const std::exception& error) {
        printError(QString::fromLocal8Bit(error.what()));
    }
    // Ends without destructors, leaving kept records to the system (keepUntilExit).
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}
