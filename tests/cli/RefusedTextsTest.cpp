// tessel-cli refuses every text of the shared table before anything runs: exit 64, the field
// named with the text and the form explained on stderr, no new file, the grid's bytes as
// they were.
#include "CliRunner.h"

#include "TestFiles.h"
#include "FixtureGrids.h"
#include "RefusedTexts.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {
constexpr int kUsage = 64;

class CliRefusedTexts : public ::testing::TestWithParam<RefusedTextCase> {};

// Each table row gets its own folder and a fresh nested grid, then one extract run with the row's
// texts; the checks cover the status, both output streams and what is left on disk.
TEST_P(CliRefusedTexts, RefusedBeforeAnythingRuns) {
    const RefusedTextCase& c = GetParam();
    const fs::path dir = scratchFolder(std::string("cli-refused/") + c.name);
    const std::string grid = (dir / "nested.gsb").string();
    const std::string out = (dir / "new.gsb").string();
    ASSERT_EQ(writeFixtureGrid(grid, FixtureKind::Nested), 0);
    const std::string before = fileBytes(grid);

    std::vector<std::string> args = {"extract", grid, out};
    // Limits take four texts and a location three; c.refused is the one the message must quote.
    if (c.limitsMode)
        args.insert(args.end(), {"--limits", c.texts[0], c.texts[1], c.texts[2], c.texts[3]});
    else
        args.insert(args.end(), {"--location", c.texts[0], c.texts[1], c.texts[2]});
    // A log is asked for so that its absence afterwards shows the refusal came before the log was
    // opened.
    args.push_back("--log");
    args.push_back((dir / "run.log").string());
    const CliRun run = runCli(args);

    EXPECT_EQ(run.status, kUsage) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find(std::string(fieldLabel(c.field)) + ": \"" + c.refused + "\""),
              std::string::npos)
        << run.err;
    // The radius is a length, so its message speaks of metres; the other fields are explained by
    // an angle whose decimals are minutes and seconds: .3015 is 30' 15".
    const char* explained = c.field == RequestField::Radius ? "metres" : "27.3015 is 27\u00B0 30' 15\"";
    EXPECT_NE(run.err.find(explained), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(dir / "run.log")); // not even emptied
    // Compared inside EXPECT_TRUE, so a failure does not print two whole binary grids.
    EXPECT_TRUE(fileBytes(grid) == before);
}

INSTANTIATE_TEST_SUITE_P(Table, CliRefusedTexts, ::testing::ValuesIn(refusedTextCases()),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so other
                             // characters become underscores. Two rows whose names differ only in
                             // such characters would collide.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// The same texts well formed: the run goes ahead and writes the grid.
TEST(CliRefusedTexts, TheWellFormedTextsOfTheTableExtract) {
    // Both runs read the same grid and write to separate files, one by limits and one by location,
    // which shows that both forms of the command work when their texts are good.
    const fs::path dir = scratchFolder("cli-accepted");
    const std::string grid = (dir / "nested.gsb").string();
    ASSERT_EQ(writeFixtureGrid(grid, FixtureKind::Nested), 0);
    const auto& l = kGoodLimits;
    const CliRun limits = runCli({"extract", grid, (dir / "a.gsb").string(), "--limits", l[0],
                                  l[1], l[2], l[3], "--quiet"});
    EXPECT_EQ(limits.status, 0) << limits.err;
    const auto& p = kGoodLocation;
    const CliRun location = runCli({"extract", grid, (dir / "b.gsb").string(), "--location",
                                    p[0], p[1], p[2], "--quiet"});
    EXPECT_EQ(location.status, 0) << location.err;
    EXPECT_TRUE(fs::exists(dir / "a.gsb") && fs::exists(dir / "b.gsb"));
}
} // namespace
