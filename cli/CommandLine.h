// How a subcommand joins tessel-cli's command line. Each subcommand has one SubcommandLine, in
// its own file (InfoArguments.cpp, ExtractArguments.cpp, ...), listed once in Arguments.cpp:
// its options are declared there on CLI11 with their help texts, and its checks of the line's
// shape run there after parsing. The help text is composed from all of them.
#pragma once

#include "Arguments.h"

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

struct SubcommandLine {
    const char* name;
    CliAction action;
    // The usage line after "tessel-cli ", starting with the name; one line, so that help2man
    // takes it for the manual page's synopsis.
    const char* synopsis;
    // What the subcommand does, one or more lines; '\n' between lines, aligned by the help.
    const char* summary;
    // A paragraph of notes on the values, or "".
    const char* notes;
    // Declares the options on app; flags and single values may bind to command's fields.
    void (*define)(CLI::App& app, CliCommand& command);
    // After parsing: takes the positional arguments and the options' values into command and
    // checks the line's shape. Returns false with a one-line reason in error.
    bool (*finish)(const CLI::App& app, const std::vector<std::string>& positional,
                   CliCommand& command, std::string& error);
};

extern const SubcommandLine kInfoLine;
extern const SubcommandLine kExtractLine;
extern const SubcommandLine kValidateLine;
extern const SubcommandLine kConvertLine;
extern const SubcommandLine kShiftLine;
extern const SubcommandLine kTransformLine;
extern const SubcommandLine kCompareLine;

// An option that takes exactly count values, as typed: values may begin with '-' (a south
// latitude, a signed radius, a file name). Given more than once, its values follow each other;
// see timesGiven.
CLI::Option* addValuesOption(CLI::App& app, const std::string& names, int count,
                             const std::string& valueNames, const std::string& description);

// A flag: on when given, refused with a value ("--json=1").
CLI::Option* addFlagOption(CLI::App& app, const std::string& names, bool& flag,
                           const std::string& description);

// How often the option of that name was given (0 when not), and its values.
size_t timesGiven(const CLI::App& app, const std::string& name);
const std::vector<std::string>& typedValues(const CLI::App& app, const std::string& name);

// -q, --quiet: every command takes it.
void addQuietOption(CLI::App& app, CliCommand& command, const char* description);

// A file option such as --svg FILE given at most once: its value in into ("" when not given).
// False with the reason when it is given twice, empty, or "-" where the standard output cannot
// take it (standardOutput false): never a file named "-".
bool takeFileOption(const CLI::App& app, const char* name, bool standardOutput,
                    std::string& into, std::string& error);

// The options both writing commands (extract, convert) take: --log FILE, --byte-order
// little|big, --seconds and -q.
void defineOutputOptions(CLI::App& app, CliCommand& command, const char* logDescription);
// Their values, and GRID and NEWGRID: false with the reason when an option is given twice, the
// byte order is neither little nor big, the positionals do not fit or NEWGRID is '-'.
bool takeOutputOptions(const CLI::App& app, const char* commandName,
                       const std::vector<std::string>& positional, CliCommand& command,
                       std::string& error);

// The positional arguments the subcommand wants, by name ("GRID", "NEWGRID"): false with the
// reason "<name> needs GRID and NEWGRID" or "unexpected argument 'X'" when the count differs.
bool takePositionals(const char* command, const std::vector<std::string>& positional,
                     const std::vector<std::string*>& into, const char* names, std::string& error);
