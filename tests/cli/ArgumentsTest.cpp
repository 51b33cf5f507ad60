/*
 * Feeds lists of command-line words, command first, to parseArguments and checks its verdict, the
 * command it fills in and its error text. The cases run from accepted commands through help
 * requests and refused usage to different spellings of one command. The parser is expected to
 * count and place words, not to judge them: angles, radius and file names come out as the text
 * that was typed. No grid needs to exist, since the file names are compared only as strings.
 */
#include "Arguments.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {
struct Parsed {
    bool ok;
    CliCommand command;
    std::string error;
};

// Starts from a fresh CliCommand on each call, so a field the arguments don't mention shows its
// default and nothing carries over from an earlier parse.
Parsed parse(std::vector<std::string> args) {
    Parsed p;
    p.ok = parseArguments(args, p.command, p.error);
    return p;
}
} // namespace

TEST(Arguments, ExtractWithLimitsKeepsTheTextsAsTyped) {
    // The four words after --limits are north, south, east and west in that order. A leading
    // minus, as in -27.3, doesn't turn a value into an option.
    Parsed p = parse({"extract", "in.gsb", "out", "--limits", "-27.3", "28", "153.0515", "152",
                      "--log", "run.log", "--quiet"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.command.action, CliAction::Extract);
    EXPECT_EQ(p.command.grid, "in.gsb");
    EXPECT_EQ(p.command.newGrid, "out");
    EXPECT_TRUE(p.command.limitsMode);
    EXPECT_EQ(p.command.north, "-27.3");
    EXPECT_EQ(p.command.south, "28");
    EXPECT_EQ(p.command.east, "153.0515");
    EXPECT_EQ(p.command.west, "152");
    EXPECT_EQ(p.command.logFile, "run.log");
    EXPECT_TRUE(p.command.quiet);
}

TEST(Arguments, ExtractWithLocationInAnyOrder) {
    Parsed p =
        parse({"extract", "--location", "27.3", "-153", "-10000", "in.asc", "--", "-new.asc"});
    // The option with its three values stands before the file names here, and the "--" is what
    // lets a new grid be called -new.asc. The radius of -10000 passes at this stage, as its sign
    // is not the parser's concern.
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_FALSE(p.command.limitsMode);
    EXPECT_EQ(p.command.latitude, "27.3");
    EXPECT_EQ(p.command.longitude, "-153");
    EXPECT_EQ(p.command.radius, "-10000");
    EXPECT_EQ(p.command.grid, "in.asc");
    EXPECT_EQ(p.command.newGrid, "-new.asc");
    // Neither --quiet nor --log was given, so these two are the defaults.
    EXPECT_FALSE(p.command.quiet);
    EXPECT_EQ(p.command.logFile, "");
}

TEST(Arguments, EmptyTextsAreValuesForTheCommandToJudge) {
    Parsed p = parse({"extract", "", "", "--limits", "", "1", "2", "3"});
    // An empty string still counts as a word: two of them fill the grid names, and a third is the
    // first of the four limits, completed by 1, 2 and 3.
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.command.grid, "");
    EXPECT_EQ(p.command.north, "");
}

TEST(Arguments, InfoAndHelp) {
    Parsed info = parse({"info", "grid.gsb", "--json"});
    ASSERT_TRUE(info.ok) << info.error;
    EXPECT_EQ(info.command.action, CliAction::Info);
    EXPECT_TRUE(info.command.json);
    EXPECT_EQ(info.command.grid, "grid.gsb");

    // The command member is the expected helpCommand, empty where no particular command's help is
    // asked for.
    struct Case {
        std::vector<std::string> args;
        CliAction action;
        const char* command;
    };
    // A help request wins over other mistakes: "bogus --help" gives the general help, and "extract
    // a -h" is accepted although the new grid and the limits are absent. After "--" the word
    // --help is a plain operand, so validate stays the action.
    const Case cases[] = {
        {{"--help"}, CliAction::Help, ""},
        {{"help"}, CliAction::Help, ""},
        {{"bogus", "--help"}, CliAction::Help, ""},
        {{"info", "--help"}, CliAction::CommandHelp, "info"},
        {{"extract", "a", "-h"}, CliAction::CommandHelp, "extract"},
        {{"help", "validate"}, CliAction::CommandHelp, "validate"},
        {{"validate", "--", "--help"}, CliAction::Validate, ""},
    };
    for (const Case& c : cases) {
        Parsed help = parse(c.args);
        EXPECT_TRUE(help.ok) << c.args[0] << " " << help.error;
        EXPECT_EQ(help.command.action, c.action) << c.args[0];
        EXPECT_EQ(help.command.helpCommand, c.command) << c.args[0];
    }
    // The help command takes at most one name, and it must be that of a known command.
    EXPECT_FALSE(parse({"help", "bogus"}).ok);
    EXPECT_FALSE(parse({"help", "info", "extract"}).ok);
}

TEST(Arguments, UsageErrorsGiveOneLineReasons) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    // The name identifies a failing case, as many of the argument lists look alike. A lone "-" is
    // refused as the new grid even after "--", where -new.asc is accepted.
    const Case cases[] = {
        {"nothing", {}},
        {"unknown command", {"convert", "a.gsb"}},
        {"info without grid", {"info"}},
        {"info with two grids", {"info", "a.gsb", "b.gsb"}},
        {"json on extract",
         {"extract", "a.gsb", "b.gsb", "--limits", "1", "2", "3", "4", "--json"}},
        {"limits on info", {"info", "a.gsb", "--limits", "1", "2", "3", "4"}},
        {"no limits", {"extract", "a.gsb", "b.gsb"}},
        {"no new grid", {"extract", "a.gsb", "--limits", "1", "2", "3", "4"}},
        {"limits short", {"extract", "a.gsb", "b.gsb", "--limits", "1", "2", "3"}},
        {"location short", {"extract", "a.gsb", "b.gsb", "--location", "1", "2"}},
        {"both modes",
         {"extract", "a.gsb", "b.gsb", "--limits", "1", "2", "3", "4", "--location", "1", "2",
          "3"}},
        {"limits twice",
         {"extract", "a.gsb", "b.gsb", "--limits", "1", "2", "3", "4", "--limits", "1", "2", "3",
          "4"}},
        {"log without file",
         {"extract", "a.gsb", "b.gsb", "--limits", "1", "2", "3", "4", "--log"}},
        {"unknown option", {"extract", "a.gsb", "b.gsb", "--limits", "1", "2", "3", "4", "--fast"}},
        {"extra argument", {"extract", "a.gsb", "b.gsb", "c.gsb", "--limits", "1", "2", "3", "4"}},
        {"dash as new grid", {"extract", "a.gsb", "-", "--limits", "1", "2", "3", "4"}},
        {"dash after --", {"extract", "a.gsb", "--limits", "1", "2", "3", "4", "--", "-"}},
        {"flag with a value", {"info", "a.gsb", "--json=false"}},
        {"quiet with a value",
         {"extract", "a.gsb", "b.gsb", "--limits", "1", "2", "3", "4", "--quiet=1"}},
        {"log= twice",
         {"extract", "a.gsb", "b.gsb", "--log=x", "--log=y", "--limits", "1", "2", "3", "4"}},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        EXPECT_FALSE(p.ok) << c.name;
        EXPECT_FALSE(p.error.empty()) << c.name;
        EXPECT_EQ(p.error.find('\n'), std::string::npos) << c.name;
    }
}

// Short flags and --opt=value give the very command of the long, spaced spelling.
TEST(Arguments, SpellingsOfOneCommand) {
    const Parsed reference = parse({"extract", "in.gsb", "out.asc", "--limits", "-27.3", "28",
                                    "153", "152", "--log", "-run.log", "--quiet"});
    ASSERT_TRUE(reference.ok) << reference.error;
    // With the "=" form only the first value is attached: --limits=-27.3 is still followed by
    // three separate words, 28, 153 and 152.
    const std::vector<std::vector<std::string>> spellings = {
        {"extract", "in.gsb", "out.asc", "--limits", "-27.3", "28", "153", "152", "--log",
         "-run.log", "-q"},
        {"extract", "in.gsb", "out.asc", "--limits=-27.3", "28", "153", "152", "--log=-run.log",
         "--quiet"},
        {"extract", "-q", "--log=-run.log", "in.gsb", "--limits=-27.3", "28", "153", "152",
         "out.asc"},
    };
    for (const auto& args : spellings) {
        const Parsed p = parse(args);
        ASSERT_TRUE(p.ok) << p.error;
        const CliCommand& a = p.command;
        const CliCommand& b = reference.command;
        // The tuples compare these fields at once. On a failure args[3] tells the spellings apart,
        // being "--limits", "--limits=-27.3" and "in.gsb" in turn.
        EXPECT_EQ(std::tie(a.grid, a.newGrid, a.north, a.south, a.east, a.west, a.logFile, a.quiet,
                           a.limitsMode),
                  std::tie(b.grid, b.newGrid, b.north, b.south, b.east, b.west, b.logFile, b.quiet,
                           b.limitsMode))
            << args[3];
    }
    const Parsed location = parse({"extract", "a.asc", "b", "--location=-27.3", "153", "-5"});
    ASSERT_TRUE(location.ok) << location.error;
    EXPECT_EQ(location.command.latitude, "-27.3");
    EXPECT_EQ(location.command.radius, "-5");
}
