// tessel-cli validate GRID [--json] [--strict]
#include "CommandLine.h"

namespace {
// --strict only sets a flag; runValidate passes it on to the output and to the exit status.
void define(CLI::App& app, CliCommand& command) {
    addFlagOption(app, "--json", command.json, "findings as JSON");
    addFlagOption(app, "--strict", command.strict, "warnings fail the check too (exit 1)");
    addQuietOption(app, command,
                   "the text lists only the findings that fail the check, nothing when sound");
}

// The flags need no check after parsing, so only GRID is settled here and the app goes unused.
bool finish(const CLI::App&, const std::vector<std::string>& positional, CliCommand& command,
            std::string& error) {
    return takePositionals("validate", positional, {&command.grid}, "GRID", error);
}
} // namespace

// The statuses 1 and 66 named in this help are kNotSound and kNotRead, which runValidate returns;
// the text must follow if those constants change.
const SubcommandLine kValidateLine = {
    "validate",
    CliAction::Validate,
    "validate GRID [--json] [--strict] [-q]",
    "checks GRID as a maintainer must before a release: every finding names its\n"
    "sub-grid and field; exit 0 when sound, 1 when anything is wrong,\n"
    "66 when GRID could not be read at all.",
    "validate reads past what the header reader refuses and reports why; warnings\n"
    "(such as a GS_TYPE other than SECONDS, which PROJ will not read) leave the exit\n"
    "status 0 unless --strict is given.\n",
    define,
    finish,
};
