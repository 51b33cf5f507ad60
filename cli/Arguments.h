// The command line of tessel-cli, parsed into what a command needs. Parsing only looks at the
// shape of the line; the values themselves are checked by the commands, as the dialog checks
// its edits.
#pragma once

#include "HeaderEdits.h"

#include <string>
#include <vector>

// Exit status of a command line that cannot be run as typed (sysexits' EX_USAGE).
inline constexpr int kUsageError = 64;

enum class CliAction { Help, CommandHelp, Version, Info, Extract, Validate, Convert, Shift, Transform,
                       Compare };

struct CliCommand {
    CliAction action = CliAction::Help;
    std::string grid;    // GRID, as typed (and as every output names it)
    // The file GRID is read from: GRID itself, or a private copy of what a stream ("-",
    // /dev/stdin, a pipe) gave; set by main before the command runs. otherGridPath: B's.
    std::string gridPath, otherGridPath;
    std::string gridSha256; // of a copied stream: the digest and size of the bytes it gave
    long long gridBytes = -1;
    std::string newGrid; // NEWGRID, extract only
    bool json = false;   // info --json, validate --json
    bool tree = false;   // info --tree
    bool geojson = false; // info --geojson
    bool strict = false; // validate --strict: warnings fail too
    // extract: --limits N S E W or --location LAT LONG RADIUS, texts as typed
    bool limitsMode = true;
    std::string north, south, east, west;
    std::string latitude, longitude, radius;
    std::string boundingBox; // --bbox W,S,E,N as typed (limits mode), empty without
    bool bigEndian = false;  // --byte-order big
    bool secondsHeader = false; // --seconds
    std::string subGrid; // extract --subgrid NAME: that sub-grid's limits, as adopted
    std::string logFile; // --log FILE, empty without
    bool dryRun = false; // extract --dry-run: print the plan, write nothing
    std::string svgFile; // info --svg FILE, extract --dry-run --svg FILE: the picture
    bool quiet = false;  // -q: nothing on stderr but errors, no success line
    bool force = false;  // --force: a write-protected earlier NEWGRID or log is replaced
    // extract, convert: --version-text TEXT, --keep-version, --set [SUBNAME:]FIELD=TEXT
    HeaderEdits headerEdits;
    std::string helpCommand; // CommandHelp: the command whose help is asked for
    // A .tif NEWGRID: --source-crs/--target-crs EPSG:NNNN (0 without), --copyright TEXT,
    // --area-of-use TEXT, --no-accuracy, --accuracy-unit metre.
    int sourceEpsg = 0, targetEpsg = 0;
    std::string copyright, areaOfUse;
    bool noAccuracy = false;
    bool accuracyMetre = false;
    // shift GRID LAT LON (latitude, longitude above), transform, compare A B
    bool inverse = false;   // transform --inverse
    std::string inputFile;  // transform --input FILE, empty for the standard input
    std::string otherGrid;  // compare: B
    double tolerance = 0.0; // compare --tolerance SECONDS
    bool stats = false;     // info --stats
    std::string shade;      // info --svg FILE --shade lat|lon|magnitude|accuracy
};

// Parses the arguments after the program name. Returns false with a one-line reason in error
// (no trailing newline) when the line is not a valid command.
bool parseArguments(const std::vector<std::string>& args, CliCommand& command, std::string& error);

// The --help text, ending with a newline.
std::string usageText();
// The help of one command (its usage, what it does and its options), ending with a newline;
// "" for a name that is no command.
std::string commandUsageText(const std::string& name);
// The --version text, "tessel-cli (NTv2 Tessel) 1.0" and a newline.
std::string versionText();
