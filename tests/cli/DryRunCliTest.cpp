// tessel-cli extract --dry-run, --svg and info --svg as a script runs them: the plan printed
// is what the same command without --dry-run then writes, and a dry run writes nothing.
#include "CliRunner.h"

#include "TestFiles.h"
#include "FixtureGrids.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
// The parameterized test asks for a plan as JSON, as a picture and as text, then performs the same
// extraction and holds the plan against the file really written. The order matters: that no new
// grid exists can only be checked before the real run. The second fixture covers what a dry run or
// a picture must leave alone and which option mixes are refused. Both write the nested fixture
// grid into a scratch folder, so the expected sub-grid names are known beforehand.
constexpr int kUsage = 64;
constexpr int kNothingInLimits = 12;

using Json = nlohmann::json;

struct DryRunCase {
    const char* name;
    const char* input;  // fixture file name
    const char* output; // NEWGRID
    // Whatever selects the area, along with any further options of the case; appended unchanged to
    // the plan's command and to the real one.
    std::vector<std::string> limits;
    // Names of the sub-grids expected in the new grid, in file order, since the comparison is of
    // whole lists.
    std::vector<std::string> written;
};

class DryRunCli : public ::testing::TestWithParam<DryRunCase> {
protected:
    void SetUp() override {
        // Uses the case's name because the full name of a parameterized test contains a slash. Two
        // cases with one name would share a folder.
        m_dir = scratchFolder(std::string("cli-dry-run/") + GetParam().name);
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    fs::path m_dir;
};

TEST_P(DryRunCli, PlanIsWhatTheRunWrites) {
    const DryRunCase& c = GetParam();
    const std::string grid = path(c.input);
    // Only the path and the kind are passed, so the extension in the case's input decides between
    // a binary and an ASCII fixture.
    ASSERT_EQ(writeFixtureGrid(grid, FixtureKind::Nested), 0);
    const std::string newGrid = path(c.output);
    std::vector<std::string> args = {"extract", grid, newGrid};
    args.insert(args.end(), c.limits.begin(), c.limits.end());

    // A copy, so that args stays the plain command for the text form and the real run.
    std::vector<std::string> dry = args;
    dry.insert(dry.end(), {"--dry-run", "--json", "--svg", path("plan.svg")});
    CliRun run = runCli(dry);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(fs::exists(newGrid));
    const Json plan = Json::parse(run.out);
    EXPECT_EQ(plan["schemaVersion"], 2);
    // The key must be present and hold null. The plan is const, and looking up a missing key in a
    // const Json is not allowed.
    EXPECT_EQ(plan["nothingToExtract"], nullptr);
    std::vector<std::string> names;
    for (const Json& sub : plan["subGrids"])
        names.push_back(sub["trimmed"]["SUB_NAME"]);
    EXPECT_EQ(names, c.written);
    const std::string svg = fileBytes(path("plan.svg"));
    // rfind from position 0 can match only at the start, so the picture has to begin with the XML
    // declaration.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find(">as snapped</text>"), std::string::npos);

    // The text form: a title line, one line per sub-grid, the size.
    std::vector<std::string> textArgs = args;
    textArgs.push_back("--dry-run");
    run = runCli(textArgs);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string size = std::to_string(plan["fileBytes"].get<std::int64_t>()) + " bytes";
    EXPECT_NE(run.out.find(size), std::string::npos) << run.out;
    // A title, one line per sub-grid and the size: with three sub-grids expected, as in
    // limits_binary, that makes 3 + 2 = 5 line ends.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'),
              static_cast<long>(c.written.size()) + 2);

    // The run itself, then its file as info reads it.
    args.push_back("-q");
    run = runCli(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(newGrid)), plan["fileBytes"]);
    run = runCli({"info", newGrid, "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json info = Json::parse(run.out);
    // Fatal, because the loop below indexes both lists with the same i.
    ASSERT_EQ(info["subGrids"].size(), plan["subGrids"].size());
    for (std::size_t i = 0; i < plan["subGrids"].size(); ++i) {
        // The plan's object is info's object of the written sub-grid, and what the plan
        // does with it.
        Json planned = plan["subGrids"][i];
        // Erasing a key that is absent does nothing and reports no error, so its presence is
        // checked first.
        EXPECT_TRUE(planned.contains("fate"));
        planned.erase("fate");
        planned.erase("clipped");
        EXPECT_EQ(planned, info["subGrids"][i]) << i;
    }
}

// The limits fall between grid nodes in several cases, so the plan has to snap as the run does.
// --bbox takes west, south, east, north with southern latitudes negative: 151,-33.5,155,-28 is 28
// to 33.5 S, where --limits would have 28 and 33.5 as positive numbers.
INSTANTIATE_TEST_SUITE_P(
    Table, DryRunCli,
    ::testing::Values(
        DryRunCase{"limits_binary", "nested.gsb", "new.gsb", {"--limits", "31", "33.3", "153.3", "151"},
                   {"TOP01", "MID01", "FINE01"}},
        DryRunCase{"limits_ascii", "nested.gsb", "new.asc",
                   {"--limits", "28.3", "33.2", "155.2", "151.3"},
                   {"TOP01", "MID01", "FINE01", "TOP02"}},
        DryRunCase{"ascii_to_binary", "nested.asc", "new.gsb",
                   {"--limits", "28.3", "33.2", "155.2", "151.3"},
                   {"TOP01", "MID01", "FINE01", "TOP02"}},
        DryRunCase{"location", "nested.gsb", "new.asc", {"--location", "33", "153", "10000"},
                   {"FINE01"}},
        DryRunCase{"subgrid", "nested.asc", "new.asc", {"--subgrid", "MID01"},
                   {"MID01", "FINE01"}},
        DryRunCase{"bbox_seconds", "nested.gsb", "new.gsb",
                   {"--bbox", "151,-33.5,155,-28", "--seconds", "--byte-order", "big"},
                   {"TOP01", "MID01", "FINE01", "TOP02"}}),
    [](const ::testing::TestParamInfo<DryRunCase>& info) { return std::string(info.param.name); });

class DryRunRefusals : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = scratchFolder(std::string("cli-dry-run/") + info->name());
        m_grid = path("nested.gsb");
        // A fatal failure in SetUp stops the test body from running on a grid that was not
        // written.
        ASSERT_EQ(writeFixtureGrid(m_grid, FixtureKind::Nested), 0);
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    fs::path m_dir;
    std::string m_grid;
};

TEST_F(DryRunRefusals, NothingToExtractAndAnEarlierFileUntouched) {
    const std::string earlier = path("new.gsb");
    {
        // The inner block closes the stream, so the text is on disk before the command starts.
        std::ofstream out(earlier, std::ios::binary);
        out << "earlier";
    }
    // 10 to 11 S and 100 to 101 E touch no sub-grid. The status is the one a real extraction
    // gives, but the sentence goes to the standard output, being the answer asked for.
    CliRun run = runCli({"extract", m_grid, earlier, "--limits", "10", "11", "101", "100",
                         "--dry-run"});
    EXPECT_EQ(run.status, kNothingInLimits);
    EXPECT_EQ(run.out, "nothing to extract: the limits lie outside every sub-grid\n");
    EXPECT_EQ(fileBytes(earlier), "earlier");
    // This time there is something to extract, so the earlier file survives because the run is dry
    // and not because the plan was empty.
    run = runCli({"extract", m_grid, earlier, "--limits", "31", "33.3", "153.3", "151",
                  "--dry-run"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fileBytes(earlier), "earlier");
}

TEST_F(DryRunRefusals, OptionsOutOfPlace) {
    const std::string before = fileBytes(m_grid);
    const std::vector<std::string> base = {"extract", m_grid, path("new.gsb"), "--limits", "31",
                                           "33.3", "153.3", "151"};
    struct Refused {
        std::vector<std::string> extra;
        const char* says;
    };
    // The first two options lack the --dry-run they depend on, the third adds a log to a run that
    // writes none, and the last would draw over the grid being read.
    for (const Refused& r : {Refused{{"--json"}, "--json goes with --dry-run"},
                             Refused{{"--svg", path("a.svg")}, "--svg goes with --dry-run"},
                             Refused{{"--dry-run", "--log", path("x.log")}, "give no --log"},
                             Refused{{"--dry-run", "--svg", m_grid}, "must be neither the grid nor"}}) {
        std::vector<std::string> args = base;
        args.insert(args.end(), r.extra.begin(), r.extra.end());
        const CliRun run = runCli(args);
        EXPECT_EQ(run.status, kUsage) << r.says;
        EXPECT_NE(run.err.find(r.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // Checked once after the loop, which is enough because nothing in the test removes these files
    // in between.
    EXPECT_FALSE(fs::exists(path("a.svg")));
    EXPECT_FALSE(fs::exists(path("x.log")));
    EXPECT_TRUE(fileBytes(m_grid) == before);
    const CliRun info = runCli({"info", m_grid, "--svg", m_grid});
    EXPECT_EQ(info.status, kUsage);
    EXPECT_TRUE(fileBytes(m_grid) == before);
}

// The picture of a dry run never lands on a grid: NEWGRID as typed, with its ".gsb" added,
// in another spelling, in another letter case, through a link, or GRID itself that way.
TEST_F(DryRunRefusals, PictureNamingEitherGridInAnySpellingIsRefused) {
    const std::string earlier = path("new.gsb");
    writeBytes(earlier, "earlier");
    // The target is relative and is resolved from the link's own folder, so link.svg leads to the
    // earlier new.gsb.
    fs::create_symlink("new.gsb", m_dir / "link.svg");
    const std::string before = fileBytes(m_grid);
    // NEW.GSB is refused even where the file system tells letter case apart. The folder sub does
    // not exist, so "sub/../new.gsb" has to be recognised without walking through it.
    for (const std::string& picture :
         {earlier, (m_dir / "." / "new.gsb").string(), path("NEW.GSB"), path("link.svg"),
          path("sub/../new.gsb"), (m_dir / "." / "nested.gsb").string()}) {
        // NEWGRID is typed as "new" and becomes new.gsb, so the comparison must use the completed
        // name.
        const CliRun run = runCli({"extract", m_grid, path("new"), "--limits", "31", "33.3",
                                   "153.3", "151", "--dry-run", "--svg", picture});
        EXPECT_EQ(run.status, kUsage) << picture << run.err;
        EXPECT_EQ(run.err, "tessel-cli: the picture's file must be neither the grid nor the new "
                           "grid (see tessel-cli --help)\n")
            << picture;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(fileBytes(earlier), "earlier") << picture;
        EXPECT_TRUE(fileBytes(m_grid) == before) << picture;
    }
}

// A picture that cannot be written says so in words of its own, with the system's reason.
TEST_F(DryRunRefusals, PictureNotWrittenIsNotTheOutputGrid) {
    const std::string picture = path("missing/plan.svg");
    const CliRun run = runCli({"extract", m_grid, path("new.gsb"), "--limits", "31", "33.3",
                               "153.3", "151", "--dry-run", "--svg", picture});
    // An output grid that cannot be opened gives 9 as well, so only the wording tells the two
    // apart; hence the check that "output grid" is not mentioned.
    EXPECT_EQ(run.status, 9);
    EXPECT_NE(run.err.find("tessel-cli: " + picture +
                           ": the picture could not be created: No such file or directory\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("output grid"), std::string::npos) << run.err;
    // /dev/full can be opened but not written to, which leads to 15, incomplete, instead of the 9
    // for a file that could not be created.
    const CliRun info = runCli({"info", m_grid, "--svg", "/dev/full"});
    EXPECT_EQ(info.status, 15);
    EXPECT_EQ(info.err, "tessel-cli: /dev/full: the picture could not be written completely: No "
                        "space left on device\n");
}

TEST_F(DryRunRefusals, InfoDrawsTheGridAlone) {
    const CliRun run = runCli({"info", m_grid, "--svg", path("grid.svg")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("TOP01"), std::string::npos); // the text as without --svg
    const std::string svg = fileBytes(path("grid.svg"));
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    // The degree sign is compared as the bytes of this literal, so the axis label must be in the
    // same encoding, UTF-8 with the usual compilers here.
    for (const char* name : {">TOP01<", ">MID01<", ">TOP02<", "150\u00B0E"})
        EXPECT_NE(svg.find(name), std::string::npos) << name;
    // That label belongs to the picture of a plan; a grid drawn alone has no limits to snap.
    EXPECT_EQ(svg.find("as snapped"), std::string::npos);
    const CliRun missing = runCli({"info", m_grid, "--svg", path("no/such/folder/grid.svg")});
    EXPECT_EQ(missing.status, 9);
}

} // namespace
