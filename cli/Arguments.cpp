#include "Arguments.h"

namespace {
const char kUsage[] =
    "usage: tessel-cli info GRID [--json]\n"
    "       tessel-cli extract GRID NEWGRID (--limits N S E W | --location LAT LONG RADIUS)\n"
    "                          [--log FILE] [--quiet]\n"
    "       tessel-cli --help\n"
    "\n"
    "info     shows the header of an NTv2 grid file (.gsb or .asc) and its sub-grids.\n"
    "extract  writes the part of GRID inside the new limits to NEWGRID; its extension\n"
    "         chooses the encoding (.gsb binary, .asc ASCII; .gsb is added when it has none).\n"
    "\n"
    "Angles are packed degrees-minutes-seconds texts [-]D.MMSS (27.3015 is 27 30' 15\").\n"
    "Every latitude is taken as south and every longitude as east, whatever its sign.\n"
    "RADIUS is in metres; the new limits form the square around LAT LONG.\n"
    "\n"
    "  --json        info as JSON\n"
    "  --log FILE    write the extraction's log to FILE (emptied first)\n"
    "  --quiet       no progress bar on stderr\n"
    "  --help        this text\n"
    "\n"
    "Exit status: 0 on success, the result code (1-16) with its message on failure, 64 for a\n"
    "usage error, 73 or 74 when the log or the output cannot be created or written.\n";

bool isHelp(const std::string& a) {
    return a == "--help" || a == "-h";
}

// Takes count values after the option at args[i]; values may begin with '-' (south, signed).
bool takeValues(const std::vector<std::string>& args, size_t& i, size_t count,
                std::vector<std::string*> into, std::string& error) {
    const std::string option = args[i];
    if (i + count >= args.size()) {
        error = option + " needs " + std::to_string(count) + (count == 1 ? " value" : " values");
        return false;
    }
    for (size_t k = 0; k < count; ++k)
        *into[k] = args[i + 1 + k];
    i += count;
    return true;
}
} // namespace

const char* usageText() {
    return kUsage;
}

bool parseArguments(const std::vector<std::string>& args, CliCommand& command, std::string& error) {
    command = CliCommand{};
    for (const std::string& a : args) {
        if (a == "--")
            break;
        if (isHelp(a)) {
            command.action = CliAction::Help;
            return true;
        }
    }
    if (args.empty()) {
        error = "no command given (info or extract)";
        return false;
    }
    const std::string& name = args[0];
    if (name == "info") {
        command.action = CliAction::Info;
    } else if (name == "extract") {
        command.action = CliAction::Extract;
    } else {
        error = "unknown command '" + name + "' (info or extract)";
        return false;
    }
    const bool extract = command.action == CliAction::Extract;

    std::vector<std::string> positional;
    bool limitsGiven = false, locationGiven = false, logGiven = false, optionsEnded = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
            positional.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (!extract && a == "--json") {
            command.json = true;
        } else if (extract && a == "--limits") {
            if (limitsGiven || locationGiven) {
                error = "give the new limits once, with --limits or --location";
                return false;
            }
            if (!takeValues(args, i, 4,
                            {&command.north, &command.south, &command.east, &command.west}, error))
                return false;
            limitsGiven = true;
            command.limitsMode = true;
        } else if (extract && a == "--location") {
            if (limitsGiven || locationGiven) {
                error = "give the new limits once, with --limits or --location";
                return false;
            }
            if (!takeValues(args, i, 3, {&command.latitude, &command.longitude, &command.radius},
                            error))
                return false;
            locationGiven = true;
            command.limitsMode = false;
        } else if (extract && a == "--log") {
            if (logGiven) {
                error = "--log given twice";
                return false;
            }
            if (!takeValues(args, i, 1, {&command.logFile}, error))
                return false;
            logGiven = true;
        } else if (extract && a == "--quiet") {
            command.quiet = true;
        } else {
            error = "unknown option '" + a + "' for " + name;
            return false;
        }
    }

    const size_t wanted = extract ? 2 : 1;
    if (positional.size() < wanted) {
        error = extract ? "extract needs GRID and NEWGRID" : "info needs GRID";
        return false;
    }
    if (positional.size() > wanted) {
        error = "unexpected argument '" + positional[wanted] + "'";
        return false;
    }
    command.grid = positional[0];
    if (extract) {
        command.newGrid = positional[1];
        if (!limitsGiven && !locationGiven) {
            error = "extract needs --limits N S E W or --location LAT LONG RADIUS";
            return false;
        }
    }
    return true;
}
