// tessel-cli info GRID [--json | --tree | --geojson] [--svg FILE] [-q]
#include "CommandLine.h"

namespace {
// The flags are bound straight to fields of command. --svg and --shade are only declared here;
// finish fetches their values once the line is parsed.
void define(CLI::App& app, CliCommand& command) {
    addFlagOption(app, "--json", command.json, "info as JSON");
    addFlagOption(app, "--tree", command.tree,
                  "the sub-grid tree, indented under parents, with rows x columns and GS_COUNT");
    addFlagOption(app, "--geojson", command.geojson,
                  "the footprint for a release catalogue: one GeoJSON feature per top-level "
                  "sub-grid");
    addValuesOption(app, "--svg", 1, "FILE",
                    "also draw GRID's sub-grids as SVG into FILE ('-': the standard output, "
                    "instead of the text)");
    addFlagOption(app, "--stats", command.stats,
                  "per sub-grid the least, largest and mean of each value and of the shift in "
                  "metres (with --json as JSON)");
    addValuesOption(app, "--shade", 1, "lat|lon|magnitude|accuracy",
                    "with --svg: colour each sub-grid's nodes by that value, with its scale");
    addQuietOption(app, command, "errors only on stderr");
}

// Checks what the parser cannot: which options go together. It stops at the first problem with the
// message in error, and command may be partly filled by then.
bool finish(const CLI::App& app, const std::vector<std::string>& positional, CliCommand& command,
            std::string& error) {
    // Each flag counts as 0 or 1: --json with --tree makes 2 and is refused, while 0 leaves the
    // plain text form.
    if (int(command.json) + int(command.tree) + int(command.geojson) > 1) {
        error = "--json, --tree and --geojson are forms of info: give one";
        return false;
    }
    if (command.stats && (command.tree || command.geojson)) {
        error = "--stats is a form of info of its own: give it alone or with --json";
        return false;
    }
    // This must come before the checks below, which read command.svgFile.
    if (!takeFileOption(app, "--svg", true, command.svgFile, error))
        return false;
    if (command.svgFile == "-" && (command.json || command.tree || command.geojson)) {
        error = "--svg - puts the picture on the standard output: give it without "
                "--json, --tree or --geojson";
        return false;
    }
    if (timesGiven(app, "--shade") > 1) {
        error = "--shade given twice";
        return false;
    }
    // Exactly one use is certain here, so element 0 is the value typed. An unknown mode is
    // reported before a missing --svg: "--shade height" alone gets the message listing the four
    // modes.
    if (timesGiven(app, "--shade") == 1) {
        command.shade = typedValues(app, "--shade")[0];
        if (command.shade != "lat" && command.shade != "lon" && command.shade != "magnitude" &&
            command.shade != "accuracy") {
            error = "--shade takes lat, lon, magnitude or accuracy, not '" + command.shade + "'";
            return false;
        }
        // An empty svgFile means that no picture was asked for, so there would be nothing to
        // colour.
        if (command.svgFile.empty()) {
            error = "--shade colours the picture: give it with --svg FILE";
            return false;
        }
    }
    return takePositionals("info", positional, {&command.grid}, "GRID", error);
}
} // namespace

const SubcommandLine kInfoLine = {
    "info",
    CliAction::Info,
    "info GRID [--json | --tree | --geojson] [--stats] [--svg FILE [--shade MODE]] [-q]",
    "shows the header of an NTv2 grid file (binary, ASCII or GeoTIFF) and its sub-grids.",
    "",
    define,
    finish,
};
