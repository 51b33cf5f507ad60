/*
 * Turns the words of the command line into a CliCommand, or into a one-line reason why they cannot
 * be run, and builds the help texts from the same subcommand table. Parsing answers help and
 * version first, then lets a CLI11 app, set up by the subcommand's define, collect options and
 * positionals, and ends in its finish, which can use the take functions here to check them. Flags
 * land in the command during the parse, while options with values stay in the app until they are
 * taken. The help runs the same define without parsing, so it lists the options that the parser
 * accepts.
 */
#include "Arguments.h"

#include "CommandLine.h"
#include "ResultCodes.h"
#include "Version.h"

#include <algorithm>
#include <cstring>

namespace {
// Every subcommand, in the order of the help text.
const SubcommandLine* const kSubcommands[] = {&kInfoLine,     &kExtractLine,   &kConvertLine,
                                                &kValidateLine, &kShiftLine,     &kTransformLine,
                                                &kCompareLine};

// The name shown in the usage lines and in the version text.
constexpr char kProgram[] = "tessel-cli";

// How every command takes GRID.
const char kGridNote[] =
    "GRID is read as its bytes show it (binary, ASCII or GeoTIFF), whatever its name: a\n"
    "link or a file without extension is read too. GRID '-' or /dev/stdin reads the\n"
    "standard input (copied into a private temporary file, removed afterwards).\n";

// The tab parts an option's names from its help; aligned() later replaces it with spaces. These
// lines are written by hand because prepare() takes CLI11's own help flag away.
const char kGeneralOptions[] = "  -h, --help\tthis text; after a command, that command's help alone\n"
                               "  --version\tthe program's name and version\n";

// Every failure prints its message on stderr; stdout carries only what a command shows.
// After the result codes, which exitStatusText lists with their messages.
const char kOtherExitStatus[] =
    "  64\ta usage error: the command line cannot be run as typed\n"
    "  66\tvalidate: GRID could not be read at all (1 is a grid read and found not sound)\n"
    "  71\tno worker thread could be started; nothing was written\n"
    "  73\tthe log file cannot be created\n"
    "  74\tthe log file or the standard output cannot be written completely\n";

// Every status with its meaning, each result code with the message it prints, so that the
// manual page made from the help lists them all.
std::string exitStatusText() {
    // The upper end of the range follows kLastMessageCode, so a new result code enters the help
    // without an edit here.
    std::string text = "Exit status:\n  0\tsuccess\n  1-" + std::to_string(kLastMessageCode) +
                       "\tthe result code of a refused or failed command, its message on stderr:\n";
    // A std::string cannot be built from a null pointer, so resultMessage must have a text for
    // each code from 1 to kLastMessageCode.
    for (int code = 1; code <= kLastMessageCode; ++code) {
        std::string message = resultMessage(code);
        // The messages may end in newlines for printing; left in, they would put blank lines into
        // the list.
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        text += "  " + std::to_string(code) + "\t" + message + "\n";
    }
    return text + kOtherExitStatus;
}

bool isHelp(const std::string& a) {
    return a == "--help" || a == "-h";
}

bool isVersion(const std::string& a) {
    return a == "--version";
}

// Exact, case-sensitive match on the table's names; nullptr tells the caller that there is no such
// command.
const SubcommandLine* subcommandNamed(const std::string& name) {
    for (const SubcommandLine* line : kSubcommands)
        if (name == line->name)
            return line;
    return nullptr;
}

// "info or extract", for the reasons that name the subcommands.
std::string subcommandNames() {
    std::string names;
    const size_t count = std::size(kSubcommands);
    // The last name is joined with " or ", those between with a comma: three names a, b and c give
    // "a, b or c".
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            names += i + 1 == count ? " or " : ", ";
        names += kSubcommands[i]->name;
    }
    return names;
}

// The app a subcommand parses with: its options, and every other argument kept in order as a
// positional one (unknown options are left over for a reason of our own).
void prepare(CLI::App& app, const SubcommandLine& line, CliCommand& command,
             std::vector<std::string>& positional) {
    // Without arguments this removes CLI11's built-in -h and --help. parseArguments looks for them
    // itself before the app runs, so the parse does not end in CLI11's help exception.
    app.set_help_flag();
    // On Windows CLI11 would take "/grids/a.gsb" for an option "/grids": a path is a path.
    app.allow_windows_style_options(false);
    app.allow_extras();
    app.add_option("arguments", positional);
    // define may bind flags to members of command, and the app already refers to positional, so
    // both have to outlive the app's parse.
    line.define(app, command);
}

// Where the subcommands' own texts start in their summaries: after "  validate  ".
size_t summaryIndent() {
    size_t longest = 0;
    for (const SubcommandLine* line : kSubcommands)
        longest = std::max(longest, std::strlen(line->name));
    // Two spaces before the name and two after the longest one: a longest name of eight letters
    // gives a column of 12.
    return longest + 4;
}

// Each line of text after prefix, the later ones indented to the prefix's width.
std::string hanging(const std::string& prefix, const char* text) {
    std::string out = prefix;
    for (const char* p = text; *p != '\0'; ++p) {
        out += *p;
        // The indent is added only when more text follows, so a text that ends in a newline gets
        // no trailing spaces, just a blank line from the newline added below.
        if (*p == '\n' && p[1] != '\0')
            out += std::string(prefix.size(), ' ');
    }
    return out + "\n";
}

// "  -q, --quiet" and its help, one line per option of app; the column is filled in later.
std::string optionLines(const CLI::App& app) {
    std::string out;
    for (const CLI::Option* opt : app.get_options()) {
        // Leaves out the "arguments" option that prepare() adds to catch the positionals; it is no
        // option a user can type.
        if (!opt->nonpositional())
            continue;
        // Short names come first, then long ones, then the value's placeholder, as in "-q,
        // --quiet" or "--log FILE".
        std::string names;
        for (const std::string& s : opt->get_snames())
            names += (names.empty() ? "-" : ", -") + s;
        for (const std::string& l : opt->get_lnames())
            names += (names.empty() ? "--" : ", --") + l;
        if (!opt->get_option_text().empty())
            names += " " + opt->get_option_text();
        out += "  " + names + "\t" + opt->get_description() + "\n";
    }
    return out;
}

// Replaces each line's tab by the spaces that put every help in one column.
std::string aligned(const std::string& text) {
    // The first pass finds the widest left part plus two spaces. With "  --help" (8 characters)
    // and "  -h, --help" (12) the column is 14, so the helps get 6 and 2 spaces before them.
    size_t column = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at), tab = text.find('\t', at);
        // A line without a tab gives npos, which is not below end, so headings neither widen the
        // column nor get padded.
        if (tab < end)
            column = std::max(column, tab - at + 2);
        // The text has to end in a newline. Without one, end is npos, end + 1 wraps to 0 and the
        // loop starts over for good; the second pass relies on the same rule.
        at = end + 1;
    }
    std::string out;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at), tab = text.find('\t', at);
        // The second piece is end - tab characters long from tab + 1, which takes the line's
        // newline along.
        if (tab < end)
            out += text.substr(at, tab - at) + std::string(column - (tab - at), ' ') +
                   text.substr(tab + 1, end - tab);
        else
            out += text.substr(at, end + 1 - at);
        at = end + 1;
    }
    return out;
}
} // namespace

// Defines an option bound to no variable: its texts stay in the app as typed, for timesGiven() and
// typedValues(). TakeAll keeps the values of repeated uses, so an option of four values given
// twice holds eight results and the caller can decide whether a repeat is an error.
CLI::Option* addValuesOption(CLI::App& app, const std::string& names, int count,
                             const std::string& valueNames, const std::string& description) {
    // A type of count values makes CLI11 take them whatever they look like.
    return app.add_option(names, description)
        ->type_size(count)
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->option_text(valueNames);
}

// The flag is written by the parse itself, so it needs no take step. Flags expect no value, which
// is how parseArguments recognises them when it refuses "--flag=value".
CLI::Option* addFlagOption(CLI::App& app, const std::string& names, bool& flag,
                           const std::string& description) {
    return app.add_flag(names, flag, description);
}

// Counts uses, not values: eight results of a four-value option make two. The name must have been
// defined on this app, since get_option throws for an unknown one.
size_t timesGiven(const CLI::App& app, const std::string& name) {
    const CLI::Option* opt = app.get_option(name);
    // At least 1, so that an option with a type size of 0 does not divide by zero.
    const int each = std::max(opt->get_type_size_max(), 1);
    return opt->results().size() / static_cast<size_t>(each);
}

// The reference points into the app and is good only while the app lives. The list is empty for an
// option not given, so check timesGiven() before taking element 0.
const std::vector<std::string>& typedValues(const CLI::App& app, const std::string& name) {
    return app.get_option(name)->results();
}

namespace {
// Each spelling is shared by the definition and the lookup; if the two differed, get_option would
// throw while the options are taken.
constexpr char kLogOption[] = "--log";
constexpr char kByteOrderOption[] = "--byte-order";
constexpr char kSourceCrsOption[] = "--source-crs";
constexpr char kTargetCrsOption[] = "--target-crs";
constexpr char kCopyrightOption[] = "--copyright";
constexpr char kAreaOption[] = "--area-of-use";
constexpr char kAccuracyUnitOption[] = "--accuracy-unit";
constexpr char kVersionTextOption[] = "--version-text";
constexpr char kSetOption[] = "--set";

// --version-text, --keep-version and every --set, checked as the readers check header texts.
bool takeHeaderEdits(const CLI::App& app, bool keepVersion, HeaderEdits& edits,
                     std::string& error) {
    edits.keepVersion = keepVersion;
    // Repeats have been refused by takeOutputOptions before this call, so the count here is 0 or
    // 1.
    if (timesGiven(app, kVersionTextOption) == 1) {
        const std::string& text = typedValues(app, kVersionTextOption)[0];
        if (const std::string problem = headerTextProblem(text); !problem.empty()) {
            error = "--version-text '" + text + "' " + problem;
            return false;
        }
        // Tested after the text itself, so an unusable text is reported first even when both
        // options are given.
        if (keepVersion) {
            error = "--version-text and --keep-version ask for two VERSIONs: give one";
            return false;
        }
        edits.version = text;
    }
    for (const std::string& typed : typedValues(app, kSetOption)) {
        // The first '=' splits, so the text may hold more of them: "CREATED=a=b" sets CREATED to
        // "a=b". A missing field name, as in "=a", is refused.
        const std::size_t equals = typed.find('=');
        if (equals == std::string::npos || equals == 0) {
            error = "--set takes FIELD=TEXT or SUBNAME:FIELD=TEXT, not '" + typed + "'";
            return false;
        }
        const std::string target = typed.substr(0, equals);
        HeaderTextEdit edit;
        edit.text = typed.substr(equals + 1);
        // The last colon splits, so a sub-grid's name may contain colons but a field may not:
        // "A:B:UPDATED" is field UPDATED of sub-grid "A:B".
        const std::size_t colon = target.rfind(':');
        edit.field = colon == std::string::npos ? target : target.substr(colon + 1);
        if (colon != std::string::npos) {
            edit.subGrid = target.substr(0, colon);
            // An empty subGrid stands for an edit without a sub-grid, so ":CREATED=a" has to be
            // refused here or it would pass for the unqualified form.
            if (edit.subGrid.empty() || edit.subGrid.size() > 8) {
                error = "--set " + target + ": a sub-grid's name has one to eight characters";
                return false;
            }
        }
        // Comes before the general field check so that the reason can name the option to use
        // instead. It also catches the form with a sub-grid's name.
        if (edit.field == "VERSION") {
            error = "--set VERSION: give NEWGRID's VERSION with --version-text TEXT";
            return false;
        }
        // The second argument says whether a sub-grid was named, since SYSTEM_F and SYSTEM_T
        // belong to the whole grid and only CREATED and UPDATED can be set for one sub-grid.
        if (!isEditableField(edit.field, !edit.subGrid.empty())) {
            error = "--set " + target + ": " +
                    (edit.subGrid.empty()
                         ? "the fields it sets are SYSTEM_F, SYSTEM_T, CREATED and UPDATED"
                         : "a sub-grid's fields it sets are CREATED and UPDATED");
            return false;
        }
        if (const std::string problem = headerTextProblem(edit.text); !problem.empty()) {
            error = "--set " + target + ": '" + edit.text + "' " + problem;
            return false;
        }
        // Only the same pair of sub-grid and field is a repeat: "CREATED=a" and "FINE01:CREATED=b"
        // may stand together.
        for (const HeaderTextEdit& earlier : edits.texts)
            if (earlier.subGrid == edit.subGrid && earlier.field == edit.field) {
                error = "--set " + target + " given twice";
                return false;
            }
        // Appended in the order typed, and only after all checks, so a refused edit is not in the
        // list.
        edits.texts.push_back(edit);
    }
    return true;
}

// "EPSG:4202" as its number; 0 for anything else. GeoKeys hold a code in 16 bits.
int epsgCode(const std::string& text) {
    // Five characters of prefix and one to five digits make 6 to 10. The prefix is taken in all
    // capitals or all small letters, not mixed.
    if (text.size() < 6 || text.size() > 10 || (text.compare(0, 5, "EPSG:") != 0 && text.compare(0, 5, "epsg:") != 0))
        return 0;
    int code = 0;
    for (std::size_t i = 5; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return 0;
        // "EPSG:4202" runs through 4, 42, 420 and 4202. "EPSG:65535" ends one above the limit and
        // gives 0, as does "EPSG:0", so 0 can serve as the failure value.
        code = code * 10 + (text[i] - '0');
        if (code > 65534)
            return 0;
    }
    return code;
}
} // namespace

// Counterpart of takeOutputOptions: an option with a value that is added here also has to be taken
// there, while a flag is complete with its binding to command.
void defineOutputOptions(CLI::App& app, CliCommand& command, const char* logDescription) {
    addValuesOption(app, kLogOption, 1, "FILE", logDescription);
    addValuesOption(app, kByteOrderOption, 1, "little|big",
                    "byte order of a binary NEWGRID (little, the default, or big)");
    addFlagOption(app, "--seconds", command.secondsHeader,
                  "write NEWGRID's header angles in SECONDS, the only GS_TYPE PROJ reads");
    addQuietOption(app, command, "no progress bar, warnings or success line: errors only");
    addValuesOption(app, kSourceCrsOption, 1, "EPSG:NNNN",
                    "a .tif NEWGRID's GeodeticCRSGeoKey: the grid's source CRS");
    addValuesOption(app, kTargetCrsOption, 1, "EPSG:NNNN",
                    "a .tif NEWGRID's target_crs_epsg_code");
    addValuesOption(app, kCopyrightOption, 1, "TEXT", "a .tif NEWGRID's Copyright tag");
    addValuesOption(app, kAreaOption, 1, "TEXT", "a .tif NEWGRID's area_of_use");
    addFlagOption(app, "--no-accuracy", command.noAccuracy,
                  "a .tif NEWGRID without the two accuracy samples");
    addValuesOption(app, kAccuracyUnitOption, 1, "arc-second|metre",
                    "the unit a .tif NEWGRID names for the accuracies (default arc-second): NTv2 "
                    "files differ, some give metres");
    addFlagOption(app, "--force", command.force,
                  "replace a write-protected earlier NEWGRID or log (keeping its mode)");
    addValuesOption(app, kVersionTextOption, 1, "TEXT",
                    "NEWGRID's VERSION, one to eight characters (without it extract stamps GRID's "
                    "with the month, convert keeps it)");
    addFlagOption(app, "--keep-version", command.headerEdits.keepVersion,
                  "NEWGRID's VERSION as GRID has it, not stamped with the month (convert keeps it "
                    "anyway)");
    addValuesOption(app, kSetOption, 1, "[SUBNAME:]FIELD=TEXT",
                    "set NEWGRID's SYSTEM_F, SYSTEM_T, CREATED or UPDATED (of every sub-grid, "
                    "or of SUBNAME's) to TEXT; may be given more than once");
}

void addQuietOption(CLI::App& app, CliCommand& command, const char* description) {
    addFlagOption(app, "-q,--quiet", command.quiet, description);
}

bool takeFileOption(const CLI::App& app, const char* name, bool standardOutput,
                    std::string& into, std::string& error) {
    // Cleared first, so an empty result with a true return means that the option was not given.
    into.clear();
    const size_t given = timesGiven(app, name);
    if (given > 1) {
        error = std::string(name) + " given twice";
        return false;
    }
    if (given == 0)
        return true;
    into = typedValues(app, name)[0];
    // Refused because an empty name could not be told from an option left out.
    if (into.empty()) {
        error = std::string("the value of ") + name + " is empty";
        return false;
    }
    // The caller decides with standardOutput whether "-" may stand for the standard output; where
    // it may, it is handed on unchanged.
    if (into == "-" && !standardOutput) {
        error = std::string(name) + " cannot be '-': give a file name";
        return false;
    }
    return true;
}

bool takeOutputOptions(const CLI::App& app, const char* commandName,
                       const std::vector<std::string>& positional, CliCommand& command,
                       std::string& error) {
    // CLI11 was told to keep repeats, so they are refused here. --set is absent because it may be
    // repeated, and --log because takeFileOption does its own check.
    for (const char* once : {kByteOrderOption, kSourceCrsOption, kTargetCrsOption,
                             kCopyrightOption, kAreaOption, kAccuracyUnitOption,
                             kVersionTextOption})
        if (timesGiven(app, once) > 1) {
            error = std::string(once) + " given twice";
            return false;
        }
    if (timesGiven(app, kByteOrderOption) == 1) {
        const std::string& order = typedValues(app, kByteOrderOption)[0];
        if (order != "little" && order != "big") {
            error = "--byte-order takes little or big, not '" + order + "'";
            return false;
        }
        command.bigEndian = order == "big";
    }
    // Both CRS options go through one check; code points at the member of command that receives
    // the number.
    for (auto [name, code] : {std::pair{kSourceCrsOption, &command.sourceEpsg},
                              std::pair{kTargetCrsOption, &command.targetEpsg}}) {
        if (timesGiven(app, name) == 1) {
            const std::string& typed = typedValues(app, name)[0];
            *code = epsgCode(typed);
            // No accepted code is 0, so 0 can only mean that the text was not understood.
            if (*code == 0) {
                error = std::string(name) + " takes EPSG:NNNN, not '" + typed + "'";
                return false;
            }
        }
    }
    if (timesGiven(app, kCopyrightOption) == 1)
        command.copyright = typedValues(app, kCopyrightOption)[0];
    if (timesGiven(app, kAreaOption) == 1)
        command.areaOfUse = typedValues(app, kAreaOption)[0];
    if (timesGiven(app, kAccuracyUnitOption) == 1) {
        const std::string& unit = typedValues(app, kAccuracyUnitOption)[0];
        if (unit != "arc-second" && unit != "metre") {
            error = "--accuracy-unit takes arc-second or metre, not '" + unit + "'";
            return false;
        }
        command.accuracyMetre = unit == "metre";
    }
    // keepVersion was already set by the parse through its flag; passing it on lets the function
    // see the conflict with --version-text.
    if (!takeHeaderEdits(app, command.headerEdits.keepVersion, command.headerEdits, error))
        return false;
    if (!takePositionals(commandName, positional, {&command.grid, &command.newGrid},
                         "GRID and NEWGRID", error))
        return false;
    // A grid is a file the tool renames into place: the standard output cannot take it.
    if (command.newGrid == "-") {
        error = "NEWGRID cannot be '-': a new grid is written to a file, not to the standard "
                "output";
        return false;
    }
    // The standard output carries the outcome line; the log is a file of its own.
    return takeFileOption(app, kLogOption, false, command.logFile, error);
}

// The strings in into are filled in order, and only when the counts agree, so a refused command
// line leaves them as they were.
bool takePositionals(const char* command, const std::vector<std::string>& positional,
                     const std::vector<std::string*>& into, const char* names, std::string& error) {
    if (positional.size() < into.size()) {
        error = std::string(command) + " needs " + names;
        return false;
    }
    if (positional.size() > into.size()) {
        // The index into.size() is the first argument too many: with two wanted and "a b c" typed,
        // the reason names 'c'.
        error = "unexpected argument '" + positional[into.size()] + "'";
        return false;
    }
    for (size_t i = 0; i < into.size(); ++i)
        *into[i] = positional[i];
    return true;
}

std::string usageText() {
    std::string usage, summaries, notes, options;
    // One pass over the table gathers four texts, which are put together after the loop, so
    // commands appear in the same order in each section.
    for (const SubcommandLine* line : kSubcommands) {
        // "Usage:" and "  or:" lines, as help2man reads them for the synopsis.
        usage += std::string(usage.empty() ? "Usage: " : "  or:  ") + kProgram + " " +
                 line->synopsis + "\n";
        std::string name = "  " + std::string(line->name);
        // Padded to the common column, the name serves as the hanging prefix, so later lines of a
        // summary start under its first.
        name.resize(summaryIndent(), ' ');
        summaries += hanging(name, line->summary);
        if (line->notes[0] != '\0')
            notes += std::string(line->notes) + "\n";

        // This app is only listed, not parsed, but define still needs a command to bind to.
        // Command and positional are declared before the app so that they outlive it.
        CliCommand unused;
        std::vector<std::string> positional;
        CLI::App app;
        prepare(app, *line, unused, positional);
        options += std::string(line->name) + " options:\n" + optionLines(app) + "\n";
    }
    usage += std::string("  or:  ") + kProgram + " help [COMMAND] | COMMAND --help | --help | --version\n";
    // Options and exit statuses are aligned in separate calls, so each gets its own column and
    // long option names do not push the status texts to the right.
    return usage + "\nCommands:\n" + summaries + "\n" + kGridNote + "\n" + notes +
           aligned(options + "Options:\n" + kGeneralOptions) + "\n" + aligned(exitStatusText());
}

std::string commandUsageText(const std::string& name) {
    const SubcommandLine* line = subcommandNamed(name);
    // An empty text tells the caller that the name is no command; parseArguments checks the name
    // itself before it sets helpCommand.
    if (line == nullptr)
        return {};
    CliCommand unused;
    std::vector<std::string> positional;
    CLI::App app;
    prepare(app, *line, unused, positional);
    std::string text = std::string("Usage: ") + kProgram + " " + line->synopsis + "\n\n" +
                       hanging("", line->summary) + "\n";
    if (line->notes[0] != '\0')
        text += std::string(line->notes) + "\n";
    // The note explains the argument GRID, so it is left out for compare.
    if (line->action != CliAction::Compare)
        text += std::string(kGridNote) + "\n";
    return text + aligned("Options:\n" + optionLines(app) + "  -h, --help\tthis text\n");
}

std::string versionText() {
    return std::string(kProgram) + " (" + kTesselProduct + ") " + kTesselVersion + "\n";
}

// Returns true with a command to run or a help or version request, false with the reason in error.
// After false the command may be partly filled and should not be used.
bool parseArguments(const std::vector<std::string>& args, CliCommand& command, std::string& error) {
    // Starts from the defaults, so nothing of an earlier call remains in the command.
    command = CliCommand{};
    // tessel-cli help [COMMAND]
    if (!args.empty() && args[0] == "help") {
        // args still holds the word help itself, so a size of two means one command name.
        if (args.size() > 2) {
            error = "help takes one command at most";
            return false;
        }
        if (args.size() == 2) {
            if (subcommandNamed(args[1]) == nullptr) {
                error = "unknown command '" + args[1] + "' (" + subcommandNames() + ")";
                return false;
            }
            command.action = CliAction::CommandHelp;
            command.helpCommand = args[1];
        }
        return true;
    }
    for (const std::string& a : args) {
        // What follows "--" is an argument even if it looks like an option, so "-- --help" asks
        // for no help.
        if (a == "--")
            break;
        // Whichever comes first answers, whatever else the line holds; after a command's
        // name, --help is that command's.
        if (isHelp(a) || isVersion(a)) {
            command.action = isHelp(a) ? CliAction::Help : CliAction::Version;
            // Only the first word counts as the command: "extract --help" gives that command's
            // help, "--help extract" the general one.
            if (isHelp(a) && !args.empty() && subcommandNamed(args[0]) != nullptr) {
                command.action = CliAction::CommandHelp;
                command.helpCommand = args[0];
            }
            return true;
        }
    }
    // Needed before args[0] is read below; the loop above does not mind an empty list.
    if (args.empty()) {
        error = "no command given (" + subcommandNames() + ")";
        return false;
    }
    const SubcommandLine* line = subcommandNamed(args[0]);
    if (line == nullptr) {
        error = "unknown command '" + args[0] + "' (" + subcommandNames() + ")";
        return false;
    }
    command.action = line->action;

    // Declared before the app, which keeps a reference to it for the positionals.
    std::vector<std::string> positional;
    CLI::App app;
    prepare(app, *line, command, positional);
    // CLI11 would read "--json=false" as off: a flag takes no value at all.
    for (size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
        const std::string& a = args[i];
        const size_t equals = a.find('=');
        if (a.starts_with("--") && equals != std::string::npos) {
            const CLI::Option* opt = app.get_option_no_throw(a.substr(0, equals));
            // Only a known option that expects no value is refused here. "--log=a.txt" passes, and
            // an unknown name gives nullptr and is reported after the parse.
            if (opt != nullptr && opt->get_expected_max() == 0) {
                error = a.substr(0, equals) + " takes no value";
                return false;
            }
        }
    }
    // CLI11 takes the arguments last first.
    std::vector<std::string> rest(args.rbegin(), args.rend() - 1);
    // The reversed list stops short of args[0], the command's name: {"extract", "a", "b"} becomes
    // {"b", "a"}. ArgumentMismatch derives from ParseError, so its handler has to stand first or
    // the general one would take it.
    try {
        app.parse(rest);
    } catch (const CLI::ArgumentMismatch& e) {
        // "--limits: 4 required  missing": the option's name, then how many it takes.
        const std::string what = e.what();
        const std::string name = what.substr(0, what.find(':'));
        const CLI::Option* opt = app.get_option_no_throw(name);
        // If the text before the colon names no option of this app, there is no count to report
        // and CLI11's own message is passed on.
        if (opt == nullptr) {
            error = what;
            return false;
        }
        // The type size set by addValuesOption: for an option of four values the reason reads
        // "--limits needs 4 values".
        const int count = opt->get_type_size_max();
        error = name + " needs " + std::to_string(count) + (count == 1 ? " value" : " values");
        return false;
    } catch (const CLI::ParseError& e) {
        error = e.what();
        return false;
    }
    // Unknown options get this far because prepare() allows extras. They are reported before
    // finish runs, so a mistyped option is named itself instead of causing a complaint about
    // surplus arguments when its value has landed among the positionals.
    for (const std::string& extra : app.remaining()) {
        if (extra != "--") {
            error = "unknown option '" + extra + "' for " + line->name;
            return false;
        }
    }
    // The command's own checks come last and decide the result. They read option values from the
    // app, so this call has to happen while the app is alive.
    return line->finish(app, positional, command, error);
}
