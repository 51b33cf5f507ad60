// tessel-cli extract GRID NEWGRID (--limits N S E W | --location LAT LONG RADIUS) ...
#include "CommandLine.h"

namespace {
constexpr char kLimits[] = "--limits";
constexpr char kLocation[] = "--location";
constexpr char kLog[] = "--log";

void define(CLI::App& app, CliCommand& command) {
    addValuesOption(app, kLimits, 4, "N S E W", "the new limits");
    addValuesOption(app, kLocation, 3, "LAT LONG RADIUS", "the new limits around a location");
    addValuesOption(app, kLog, 1, "FILE", "write the extraction's log to FILE (emptied first)");
    addFlagOption(app, "-q,--quiet", command.quiet, "no progress bar on stderr");
}

bool finish(const CLI::App& app, const std::vector<std::string>& positional, CliCommand& command,
            std::string& error) {
    const size_t limits = timesGiven(app, kLimits), location = timesGiven(app, kLocation);
    if (limits + location > 1) {
        error = "give the new limits once, with --limits or --location";
        return false;
    }
    if (timesGiven(app, kLog) > 1) {
        error = "--log given twice";
        return false;
    }
    if (!takePositionals("extract", positional, {&command.grid, &command.newGrid},
                         "GRID and NEWGRID", error))
        return false;
    // A grid is a file the tool renames into place: the standard output cannot take it.
    if (command.newGrid == "-") {
        error = "NEWGRID cannot be '-': a new grid is written to a file, not to the standard "
                "output";
        return false;
    }
    if (limits + location == 0) {
        error = "extract needs --limits N S E W or --location LAT LONG RADIUS";
        return false;
    }
    command.limitsMode = limits == 1;
    if (command.limitsMode) {
        const std::vector<std::string>& v = typedValues(app, kLimits);
        command.north = v[0];
        command.south = v[1];
        command.east = v[2];
        command.west = v[3];
    } else {
        const std::vector<std::string>& v = typedValues(app, kLocation);
        command.latitude = v[0];
        command.longitude = v[1];
        command.radius = v[2];
    }
    if (timesGiven(app, kLog) == 1)
        command.logFile = typedValues(app, kLog)[0];
    return true;
}
} // namespace

const SubcommandLine kExtractLine = {
    "extract",
    CliAction::Extract,
    "extract GRID NEWGRID (--limits N S E W | --location LAT LONG RADIUS)\n"
    "[--log FILE] [-q]",
    "writes the part of GRID inside the new limits to NEWGRID; its extension\n"
    "chooses the encoding (.gsb binary, .asc ASCII; .gsb is added when it has none).",
    "Angles are packed degrees-minutes-seconds texts [-]D.MMSS (27.3015 is 27 30' 15\").\n"
    "Every latitude is taken as south and every longitude as east, whatever its sign.\n"
    "RADIUS is in metres; the new limits form the square around LAT LONG.\n",
    define,
    finish,
};
