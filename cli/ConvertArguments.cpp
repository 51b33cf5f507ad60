// tessel-cli convert GRID NEWGRID [--byte-order little|big] [--seconds] [--log FILE] [-q] ...
#include "CommandLine.h"

namespace {
// Convert has no options of its own here; it differs from extract's shared set just in the
// description of --log.
void define(CLI::App& app, CliCommand& command) {
    defineOutputOptions(app, command, "write the conversion's log to FILE (emptied first)");
}

// The shared check also takes GRID and NEWGRID; "convert" is passed for its messages.
bool finish(const CLI::App& app, const std::vector<std::string>& positional, CliCommand& command,
            std::string& error) {
    return takeOutputOptions(app, "convert", positional, command, error);
}
} // namespace

// The initialisers follow SubcommandLine's member order. The empty string is the notes member,
// which has to stay for define and finish to land in their places.
const SubcommandLine kConvertLine = {
    "convert",
    CliAction::Convert,
    "convert GRID NEWGRID [--byte-order little|big] [--seconds] [--version-text TEXT] [--set FIELD=TEXT]... [--log FILE] [-q]",
    "writes the whole of GRID to NEWGRID in the encoding its extension chooses,\n"
    "every sub-grid and header value as it is (VERSION too): no limits to type.\n"
    "--seconds turns a grid's header angles into SECONDS, as PROJ needs; --version-text\n"
    "and --set change the header texts a release names.",
    "",
    define,
    finish,
};
