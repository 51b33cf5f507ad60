// tessel-cli convert GRID NEWGRID [--byte-order little|big] [--seconds] [--log FILE] [-q]
#include "CommandLine.h"

namespace {
constexpr char kLog[] = "--log";
constexpr char kByteOrder[] = "--byte-order";

void define(CLI::App& app, CliCommand& command) {
    addValuesOption(app, kLog, 1, "FILE", "write the conversion's log to FILE (emptied first)");
    addValuesOption(app, kByteOrder, 1, "little|big",
                    "byte order of a binary NEWGRID (little, the default, or big)");
    addFlagOption(app, "--seconds", command.secondsHeader,
                  "write NEWGRID's header angles in SECONDS, the only GS_TYPE PROJ reads");
    addFlagOption(app, "-q,--quiet", command.quiet, "no progress bar on stderr");
}

bool finish(const CLI::App& app, const std::vector<std::string>& positional, CliCommand& command,
            std::string& error) {
    for (const char* once : {kLog, kByteOrder})
        if (timesGiven(app, once) > 1) {
            error = std::string(once) + " given twice";
            return false;
        }
    if (timesGiven(app, kByteOrder) == 1) {
        const std::string& order = typedValues(app, kByteOrder)[0];
        if (order != "little" && order != "big") {
            error = "--byte-order takes little or big, not '" + order + "'";
            return false;
        }
        command.bigEndian = order == "big";
    }
    if (!takePositionals("convert", positional, {&command.grid, &command.newGrid},
                         "GRID and NEWGRID", error))
        return false;
    if (command.newGrid == "-") {
        error = "NEWGRID cannot be '-': a new grid is written to a file, not to the standard "
                "output";
        return false;
    }
    if (timesGiven(app, kLog) == 1)
        command.logFile = typedValues(app, kLog)[0];
    return true;
}
} // namespace

const SubcommandLine kConvertLine = {
    "convert",
    CliAction::Convert,
    "convert GRID NEWGRID [--byte-order little|big] [--seconds] [--log FILE] [-q]",
    "writes the whole of GRID to NEWGRID in the encoding its extension chooses,\n"
    "every sub-grid and header value as it is (VERSION too): no limits to type.\n"
    "--seconds turns a grid's header angles into SECONDS, as PROJ needs.",
    "",
    define,
    finish,
};
