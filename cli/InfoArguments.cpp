// tessel-cli info GRID [--json | --tree] [--svg FILE]
#include "CommandLine.h"

namespace {
void define(CLI::App& app, CliCommand& command) {
    addFlagOption(app, "--json", command.json, "info as JSON");
    addFlagOption(app, "--tree", command.tree,
                  "the sub-grid tree, indented under parents, with rows x columns and GS_COUNT");
    addValuesOption(app, "--svg", 1, "FILE", "also draw GRID's sub-grids as SVG into FILE");
}

bool finish(const CLI::App& app, const std::vector<std::string>& positional, CliCommand& command,
            std::string& error) {
    if (command.json && command.tree) {
        error = "--json and --tree are two forms of info: give one";
        return false;
    }
    if (timesGiven(app, "--svg") > 1) {
        error = "--svg given twice";
        return false;
    }
    if (timesGiven(app, "--svg") == 1) {
        command.svgFile = typedValues(app, "--svg")[0];
        if (command.svgFile.empty()) {
            error = "the value of --svg is empty";
            return false;
        }
    }
    return takePositionals("info", positional, {&command.grid}, "GRID", error);
}
} // namespace

const SubcommandLine kInfoLine = {
    "info",
    CliAction::Info,
    "info GRID [--json | --tree] [--svg FILE]",
    "shows the header of an NTv2 grid file (.gsb or .asc) and its sub-grids.",
    "",
    define,
    finish,
};
