// tessel-cli extract GRID NEWGRID (--limits N S E W | --bbox W,S,E,N | --location LAT LONG
// RADIUS) ...
#include "CommandLine.h"

namespace {
// Each name is used both to declare the option and to look it up afterwards, so both places share
// one constant.
constexpr char kLimits[] = "--limits";
constexpr char kLocation[] = "--location";
constexpr char kBox[] = "--bbox";
constexpr char kSubGrid[] = "--subgrid";
constexpr char kSvg[] = "--svg";

// The limits are kept as typed text; finish sorts them into the command. The number given with
// each option fixes how many values it takes, which finish relies on when it indexes them.
void define(CLI::App& app, CliCommand& command) {
    addValuesOption(app, kLimits, 4, "N S E W", "the new limits");
    addValuesOption(app, kLocation, 3, "LAT LONG RADIUS", "the new limits around a location");
    addValuesOption(app, kBox, 1, "W,S,E,N",
                    "the new limits in signed decimal degrees, north and east positive");
    addValuesOption(app, kSubGrid, 1, "NAME",
                    "the limits of GRID's sub-grid NAME: it and its descendants are kept");
    defineOutputOptions(app, command, "write the extraction's log to FILE (emptied first)");
    addFlagOption(app, "--dry-run", command.dryRun,
                  "print what would be written (the plan) and write nothing");
    addFlagOption(app, "--json", command.json, "with --dry-run: the plan as JSON");
    addValuesOption(app, kSvg, 1, "FILE", "with --dry-run: the picture of GRID and the plan ('-': the standard "
                    "output, instead of the plan)");
}

// Checks run from the choice of limits, through the options shared with convert, to the rules of a
// dry run. The first failure sets the one-line reason and ends the parse.
bool finish(const CLI::App& app, const std::vector<std::string>& positional, CliCommand& command,
            std::string& error) {
    const size_t limits = timesGiven(app, kLimits), location = timesGiven(app, kLocation),
                 box = timesGiven(app, kBox), subGrid = timesGiven(app, kSubGrid);
    // The sum counts repeats as well as mixtures: --limits given twice makes 2 and is refused just
    // like --limits with --bbox. This also guarantees that the value lists read below hold one
    // set.
    if (limits + location + box + subGrid > 1) {
        error = "give the new limits once, with --limits, --bbox, --location or --subgrid";
        return false;
    }
    if (!takeOutputOptions(app, "extract", positional, command, error))
        return false;
    // Comes after the output options, so a missing NEWGRID is reported before missing limits. From
    // here on exactly one of the four counts is 1.
    if (limits + location + box + subGrid == 0) {
        error = "extract needs --limits N S E W, --bbox W,S,E,N, --location LAT LONG RADIUS "
                "or --subgrid NAME";
        return false;
    }
    // False for --location alone. A box and a sub-grid are limits too, and are told apart from
    // --limits by their own non-empty fields.
    command.limitsMode = location == 0;
    if (subGrid == 1) {
        // Its limits come from the grid's header, once the command runs.
        command.subGrid = typedValues(app, kSubGrid)[0];
        // An empty subGrid means that the option was not given, so an empty name has to be refused
        // here or it would be lost. The box below follows the same rule.
        if (command.subGrid.empty()) {
            error = "the value of --subgrid is empty";
            return false;
        }
    } else if (box == 1) {
        command.boundingBox = typedValues(app, kBox)[0];
        if (command.boundingBox.empty()) {
            error = "the value of --bbox is empty";
            return false;
        }
    } else if (command.limitsMode) {
        // North, south, east, west, in the order typed; --bbox uses another order and stays one
        // unsplit text. For "--limits 52 41 10 -5", west becomes "-5".
        const std::vector<std::string>& v = typedValues(app, kLimits);
        command.north = v[0];
        command.south = v[1];
        command.east = v[2];
        command.west = v[3];
    } else {
        // The three values are copied unread; whether they are valid angles and a valid radius is
        // for the command to find out.
        const std::vector<std::string>& v = typedValues(app, kLocation);
        command.latitude = v[0];
        command.longitude = v[1];
        command.radius = v[2];
    }
    if (!takeFileOption(app, kSvg, true, command.svgFile, error))
        return false;
    // A dry run writes nothing but what it is asked to print or draw.
    if (!command.dryRun && (command.json || !command.svgFile.empty())) {
        error = std::string(command.json ? "--json" : "--svg") + " goes with --dry-run";
        return false;
    }
    // The log is refused instead of ignored, so a user does not wait for a file that a dry run
    // would not write.
    if (command.dryRun && !command.logFile.empty()) {
        error = "--dry-run writes nothing: give no --log";
        return false;
    }
    // Both would claim the standard output, and a picture followed by JSON is a valid document of
    // neither kind. A picture written to a named file can go with --json.
    if (command.svgFile == "-" && command.json) {
        error = "--svg - puts the picture on the standard output: give it without --json";
        return false;
    }
    return true;
}
} // namespace

// The synopsis shortens the four ways of giving limits to LIMITS, and the summary spells them out.
// The exit status and the rules for signs described in the notes are carried out by the command,
// not by this file, so a change there needs a change of this text.
const SubcommandLine kExtractLine = {
    "extract",
    CliAction::Extract,
    "extract GRID NEWGRID LIMITS [OPTION]...",
    "writes the part of GRID inside the new limits to NEWGRID; its extension\n"
    "chooses the encoding (.gsb binary, .asc ASCII; .gsb is added when it has none).\n"
    "LIMITS is --limits N S E W, --bbox W,S,E,N, --location LAT LONG RADIUS or\n"
    "--subgrid NAME.",
    "Angles are packed degrees-minutes-seconds texts [-]D.MMSS (27.3015 is 27 30' 15\").\n"
    "An angle with a hemisphere letter after it lies in that hemisphere: 47.3N, 27.3S,\n"
    "8.3E, 5.3W (a letter and a sign together are refused). Without a letter, on a grid\n"
    "wholly south and east every latitude is south and every longitude east, whatever\n"
    "its sign; on any other grid the sign decides, north and east positive (-5.3 is W).\n"
    "--bbox takes decimal degrees with their signs, north and east positive, in the\n"
    "order west, south, east, north (-5.5,41,10,52), as projsync --bbox does.\n"
    "RADIUS is in metres; the new limits form the square around LAT LONG.\n"
    "--subgrid takes the limits of the sub-grid of that name (letter case counts), as the\n"
    "dialog adopts them.\n"
    "A binary NEWGRID is little-endian unless --byte-order big is given.\n"
    "--dry-run prints the plan, one line per sub-grid that would be written and the new\n"
    "file's size, and writes nothing (exit 12 when nothing would be written); --svg FILE\n"
    "draws GRID, the limits and the plan as the dialog's preview does.\n"
    "NEWGRID's VERSION is GRID's with its characters 5 to 8 stamped with the month and\n"
    "year (NTv21226), unless --version-text TEXT gives it or --keep-version keeps GRID's;\n"
    "--set SYSTEM_F=TEXT (SYSTEM_T, CREATED, UPDATED) sets a header text, CREATED and\n"
    "UPDATED of every sub-grid or, as --set SUBNAME:UPDATED=TEXT, of one. A text has one\n"
    "to eight characters, no control character and no blank in front (convert takes the\n"
    "same options).\n",
    define,
    finish,
};
