/*
 * Handles the command line in two passes that share no state: a scan of the raw argv for the
 * options that only print, then a parse of the remaining arguments into a grid name or an error.
 * Both passes stop looking for options at "--".
 */
#include "StartupLine.h"

#include "Version.h"

#include <cstring>

namespace {
constexpr char kProgram[] = "tessel";

const char kUsage[] =
    "Usage: tessel [GRID]\n"
    "  or:  tessel --help | --version\n"
    "\n"
    "NTv2 Tessel shows the header and sub-grids of an NTv2 distortion grid (.gsb or .asc)\n"
    "and extracts the part of it inside new limits into a new grid file, binary or ASCII.\n"
    "GRID is opened at start-up in place of the machine's default grid.\n"
    "\n"
    "Options:\n"
    "  -h, --help  this text\n"
    "  --version   the program's name and version\n"
    "\n"
    "tessel-cli does the same from scripts: see tessel-cli --help.\n";
} // namespace

StartupAnswer startupAnswer(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        // What follows is a name: "tessel -- --help" gives None here, and parseStartupLine then
        // takes --help as the grid.
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return StartupAnswer::Help;
        if (std::strcmp(argv[i], "--version") == 0)
            return StartupAnswer::Version;
    }
    return StartupAnswer::None;
}

std::string startupUsageText() {
    return kUsage;
}

std::string startupVersionText() {
    return std::string(kProgram) + " (" + kTesselProduct + ") " + kTesselVersion + "\n";
}

StartupLine parseStartupLine(const QStringList& args) {
    StartupLine line;
    QStringList positional;
    bool optionsEnded = false;
    for (const QString& a : args) {
        // Only the first "--" is dropped; a second one, like a lone "-", counts as positional.
        if (!optionsEnded && a == QLatin1String("--"))
            optionsEnded = true;
        else if (!optionsEnded && a.startsWith(QLatin1Char('-')) && a != QLatin1String("-"))
            return {QString(), QStringLiteral("unknown option '%1'").arg(a)};
        else
            positional << a;
    }
    if (positional.size() > 1)
        return {QString(), QStringLiteral("unexpected argument '%1'").arg(positional[1])};
    if (!positional.isEmpty()) {
        line.grid = positional[0];
        // An argument typed as "" is still one positional and so an error, while no argument at
        // all leaves both fields empty.
        if (line.grid.isEmpty())
            line.error = QStringLiteral("the grid file name is empty");
    }
    return line;
}
