// tessel-cli info GRID [--json]
#include "CommandLine.h"

namespace {
void define(CLI::App& app, CliCommand& command) {
    addFlagOption(app, "--json", command.json, "info as JSON");
}

bool finish(const CLI::App&, const std::vector<std::string>& positional, CliCommand& command,
            std::string& error) {
    return takePositionals("info", positional, {&command.grid}, "GRID", error);
}
} // namespace

const SubcommandLine kInfoLine = {
    "info",
    CliAction::Info,
    "info GRID [--json]",
    "shows the header of an NTv2 grid file (.gsb or .asc) and its sub-grids.",
    "",
    define,
    finish,
};
