// tessel-cli: the command-line front end of NTv2 Tessel, for grid maintainers who script
// their releases. The same engine and the same checks as the dialog's Extract.
#include "Arguments.h"
#include "ExtractCommand.h"
#include "InfoCommand.h"
#include "Output.h"
#include "ValuesCommands.h"
#include "Utf8Arguments.h"
#include "ValidateCommand.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args = utf8Arguments(argc, argv);
    CliCommand command;
    std::string error;
    if (!parseArguments(args, command, error)) {
        std::fprintf(stderr, "tessel-cli: %s (see tessel-cli --help)\n", error.c_str());
        return kUsageError;
    }
    int status = 0;
    switch (command.action) {
    case CliAction::Help:
        std::fputs(usageText().c_str(), stdout);
        break;
    case CliAction::CommandHelp:
        std::fputs(commandUsageText(command.helpCommand).c_str(), stdout);
        break;
    case CliAction::Version:
        std::fputs(versionText().c_str(), stdout);
        break;
    case CliAction::Info:
        status = runInfo(command, stdout, stderr);
        break;
    case CliAction::Extract:
    case CliAction::Convert:
        status = runExtract(command, stdout, stderr);
        break;
    case CliAction::Validate:
        status = runValidate(command, stdout, stderr);
        break;
    case CliAction::Shift:
        status = runShift(command, stdout, stderr);
        break;
    case CliAction::Transform:
        status = runTransform(command, stdin, stdout, stderr);
        break;
    case CliAction::Compare:
        status = runCompare(command, stdout, stderr);
        break;
    }
    // A script must not take a cut-off answer for a whole one.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int error = errno;
        reportProblem(stderr, std::string("the standard output could not be written completely") +
                                  (error != 0 ? ": " + systemReason(error) : std::string()));
        if (status == 0)
            status = kLogNotWritten;
    }
    return status;
}
