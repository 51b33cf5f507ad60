// tessel-cli: the command-line front end of NTv2 Tessel, for grid maintainers who script
// their releases. The same engine and the same checks as the dialog's Extract.
#include "Arguments.h"
#include "ExtractCommand.h"
#include "GridInput.h"
#include "InfoCommand.h"
#include "Output.h"
#include "ValuesCommands.h"
#include "Utf8Arguments.h"
#include "ValidateCommand.h"

#include "ResultCodes.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace {
// Any action not listed here counts as reading a grid, so a newly added action that needs none
// must be listed, or main tries to take a grid for it.
bool readsGrid(CliAction action) {
    switch (action) {
    case CliAction::Help:
    case CliAction::CommandHelp:
    case CliAction::Version:
        return false;
    default:
        return true;
    }
}
} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args = utf8Arguments(argc, argv);
    CliCommand command;
    std::string error;
    if (!parseArguments(args, command, error)) {
        std::fprintf(stderr, "tessel-cli: %s (see tessel-cli --help)\n", error.c_str());
        return kUsageError;
    }
    // A grid from a stream is read from a private copy, removed when main returns.
    CGridInput grid, other;
    std::string reason;
    if (readsGrid(command.action)) {
        // An empty input file and "-" both mean that the points come from the standard input. One
        // stream cannot supply both inputs, so this is refused before Take starts reading it.
        if (command.action == CliAction::Transform &&
            (command.inputFile.empty() || command.inputFile == "-") &&
            isStandardInputName(command.grid)) {
            std::fprintf(stderr, "tessel-cli: GRID and the points cannot both come from the "
                                 "standard input: give the points with --input FILE (see "
                                 "tessel-cli --help)\n");
            return kUsageError;
        }
        if (command.action == CliAction::Compare && isStandardInputName(command.grid) &&
            isStandardInputName(command.otherGrid)) {
            std::fprintf(stderr, "tessel-cli: A and B cannot both be the standard input: give "
                                 "one of them as a file (see tessel-cli --help)\n");
            return kUsageError;
        }
        // For validate, a grid that cannot be read is itself a finding with its own exit code; the
        // other commands report an input that was not opened.
        if (!grid.Take(command.grid, reason)) {
            reportFailure(stderr, command.grid, reason);
            return command.action == CliAction::Validate ? kNotRead : kInputNotOpened;
        }
        // From here on the commands have the path that can really be opened, while command.grid
        // keeps the name the user gave, for messages.
        command.gridPath = grid.Path();
        // The checksum and size are handed on only for a grid that was copied; for an ordinary
        // file both fields keep their initial values.
        if (grid.Copied()) {
            command.gridSha256 = grid.Sha256();
            command.gridBytes = grid.Bytes();
        }
        if (command.action == CliAction::Compare) {
            if (!other.Take(command.otherGrid, reason)) {
                reportFailure(stderr, command.otherGrid, reason);
                return kInputNotOpened;
            }
            command.otherGridPath = other.Path();
        }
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
    // Both actions share one function, which receives the whole command and so can still tell them
    // apart by its action.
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
    // The flush forces out what is still buffered, so a full disk shows up here, and ferror
    // catches a write that failed earlier. With errno cleared beforehand, an old value cannot be
    // reported as the reason; if it is still 0, the message goes out without one.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int error = errno;
        reportProblem(stderr, std::string("the standard output could not be written completely") +
                                  (error != 0 ? ": " + systemReason(error) : std::string()));
        // An earlier failure keeps its own code; only a run that would have ended with 0 is
        // changed to kLogNotWritten.
        if (status == 0)
            status = kLogNotWritten;
    }
    return status;
}
