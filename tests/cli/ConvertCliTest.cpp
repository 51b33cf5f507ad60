// tessel-cli convert and extract --subgrid as a script runs them.
#include "CliRunner.h"

#include "TestFiles.h"
#include "FixtureGrids.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
constexpr int kUsage = 64;
constexpr char kDone[] = "The new grid file was successfully extracted.\n";
// A conversion extracts nothing: its success says what it did.
constexpr char kConverted[] = "The grid file was successfully converted.\n";

class ConvertCli : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = scratchFolder(std::string("cli-convert/") + info->name());
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    std::string fixture(const std::string& name) {
        EXPECT_EQ(writeFixtureGrid(path(name), FixtureKind::Nested), 0);
        return path(name);
    }
    fs::path m_dir;
};

// Both ways and back: the original's bytes, VERSION unstamped; the other encoding is the very
// file the fixture writes in it.
TEST_F(ConvertCli, ToTheOtherEncodingAndBack) {
    for (const auto& [from, via] : {std::pair{"gsb", "asc"}, std::pair{"asc", "gsb"}}) {
        const std::string original = fixture(std::string("original.") + from);
        const std::string direct = fixture(std::string("direct.") + via);
        const std::string middle = path(std::string("middle.") + via);
        const std::string back = path(std::string("back.") + from);
        CliRun run = runCli({"convert", original, middle});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, kConverted);
        run = runCli({"convert", middle, back, "-q"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fileBytes(back) == fileBytes(original)) << from;
        EXPECT_TRUE(fileBytes(middle) == fileBytes(direct)) << via;
    }
}

TEST_F(ConvertCli, ByteOrderAndLog) {
    const std::string original = fixture("original.gsb");
    CliRun run = runCli({"convert", original, path("big.gsb"), "--byte-order", "big", "--log",
                         path("convert.log")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(fileBytes(path("convert.log")).find("Extract to file:   " + path("big.gsb")),
              std::string::npos);
    EXPECT_NE(fileBytes(path("convert.log")).find(std::string(kConverted).insert(41, "\r")),
              std::string::npos);
    run = runCli({"validate", path("big.gsb")});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find(": binary, big-endian, 4 sub-grids"), std::string::npos) << run.out;
    ASSERT_EQ(runCli({"convert", path("big.gsb"), path("little.gsb")}).status, 0);
    EXPECT_TRUE(fileBytes(path("little.gsb")) == fileBytes(original));
}

// A grid PROJ will not read (GS_TYPE RADIANS) made into one it reads: its header angles in
// SECONDS (to the last bit of a radian's conversion), which the release check passes without
// a warning.
TEST_F(ConvertCli, SecondsHeaderForProj) {
    FixtureOptions radians;
    radians.gsType = "RADIANS";
    ASSERT_EQ(writeFixtureGrid(path("radians.gsb"), FixtureKind::Nested, radians), 0);
    EXPECT_EQ(runCli({"validate", path("radians.gsb"), "--strict"}).status, 1);
    CliRun run = runCli({"convert", path("radians.gsb"), path("seconds.gsb"), "--seconds"});
    ASSERT_EQ(run.status, 0) << run.err;
    run = runCli({"validate", path("seconds.gsb"), "--strict"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(runCli({"info", path("seconds.gsb")}).out.find("GS_TYPE:    SECONDS \n"),
              std::string::npos);
}

TEST_F(ConvertCli, RefusalsWriteNothing) {
    const std::string grid = fixture("grid.gsb");
    const std::string before = fileBytes(grid);
    EXPECT_EQ(runCli({"convert", grid, grid}).status, 11);
    EXPECT_EQ(runCli({"convert", grid, path("GRID.gsb")}).status, 11);
    EXPECT_EQ(runCli({"convert", grid, "-"}).status, kUsage);
    EXPECT_EQ(runCli({"convert", grid}).status, kUsage);
    EXPECT_EQ(runCli({"convert", grid, path("x.gsb"), "--limits", "1", "2", "3", "4"}).status,
              kUsage);
    EXPECT_EQ(runCli({"convert", grid, path("x.gsb"), "--byte-order", "middle"}).status, kUsage);
    EXPECT_EQ(runCli({"convert", path("none.gsb"), path("x.gsb")}).status, 1);
    EXPECT_EQ(runCli({"convert", grid, path("x.txt")}).status, 10);
    EXPECT_TRUE(fileBytes(grid) == before);
    EXPECT_FALSE(fs::exists(path("x.gsb")));
}

// --subgrid writes what the same limits typed write: the dialog's adoption, here MID01's
// 32 to 34 S and 152 to 154 E, keeping MID01 (promoted, since TOP01 clipped to it is the same
// area) and FINE01 inside it.
TEST_F(ConvertCli, SubGridTakesItsLimitsAsTyped) {
    const std::string grid = fixture("nested.gsb");
    CliRun run = runCli({"extract", grid, path("adopted.gsb"), "--subgrid", "MID01"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kDone);
    run = runCli({"extract", grid, path("typed.gsb"), "--limits", "32", "34", "154", "152"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fileBytes(path("adopted.gsb")) == fileBytes(path("typed.gsb")));
    run = runCli({"info", path("adopted.gsb")});
    EXPECT_NE(run.out.find("NUM_FILE:   2\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nMID01     NONE "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nFINE01    MID01 "), std::string::npos) << run.out;

    // A top-level sub-grid keeps its whole tree.
    ASSERT_EQ(runCli({"extract", grid, path("top.asc"), "--subgrid", "TOP01"}).status, 0);
    run = runCli({"info", path("top.asc")});
    EXPECT_NE(run.out.find("NUM_FILE:   3\n"), std::string::npos) << run.out;
}

// The tree of what --subgrid kept, as info --tree shows it.
TEST_F(ConvertCli, InfoTreeOfAnAdoptedSubGrid) {
    const std::string grid = fixture("nested.asc");
    ASSERT_EQ(runCli({"extract", grid, path("mid.asc"), "--subgrid", "MID01"}).status, 0);
    CliRun run = runCli({"info", path("mid.asc"), "--tree"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "SUB_NAME  ROWS x COLUMNS  GS_COUNT\n"
                       "MID01     13 x 13         169\n"
                       "  FINE01  13 x 13         169\n");
    EXPECT_EQ(runCli({"info", grid, "--tree", "--json"}).status, kUsage);
}

TEST_F(ConvertCli, UnknownSubGridIsAUsageError) {
    const std::string grid = fixture("nested.gsb");
    CliRun run = runCli({"extract", grid, path("x.gsb"), "--subgrid", "mid01"});
    EXPECT_EQ(run.status, kUsage);
    EXPECT_NE(run.err.find("no sub-grid of " + grid +
                           " is named 'mid01' (its sub-grids: TOP01, MID01, FINE01, TOP02)"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(path("x.gsb")));
    EXPECT_EQ(runCli({"extract", grid, path("x.gsb"), "--subgrid", "MID01", "--limits", "1", "2",
                      "3", "4"})
                  .status,
              kUsage);
    EXPECT_EQ(runCli({"extract", grid, path("x.gsb"), "--subgrid", ""}).status, kUsage);
    EXPECT_EQ(runCli({"extract", path("none.gsb"), path("x.gsb"), "--subgrid", "A"}).status, 1);
}

// North of the equator and west of Greenwich too: the adopted limits carry their hemisphere.
TEST_F(ConvertCli, SubGridOfAGridInAnotherHemisphere) {
    const fs::path france = "/usr/share/proj/ntf_r93.gsb";
    if (!fs::exists(france))
        GTEST_SKIP() << france << " is missing";
    CliRun run = runCli({"extract", france.string(), path("france.gsb"), "--subgrid", "FRANCE"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The whole grid: every byte but VERSION's stamp and the END value.
    const std::string original = fileBytes(france), copy = fileBytes(path("france.gsb"));
    ASSERT_EQ(copy.size(), original.size());
    EXPECT_TRUE(copy.compare(176, copy.size() - 176 - 16, original, 176,
                             original.size() - 176 - 16) == 0);
}
} // namespace

// What ASCII cannot keep of a binary grid is said in one line (and not with -q); a grid it
// keeps whole gets no such line.
TEST_F(ConvertCli, SaysWhatAsciiCannotKeep) {
    const std::string ntf = "/usr/share/proj/ntf_r93.gsb";
    if (!fs::exists(ntf))
        GTEST_SKIP() << ntf << " is missing";
    CliRun run = runCli({"convert", ntf, path("ntf.asc")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "tessel-cli: warning: ASCII holds six decimals (three for the axes): "
                       "rounded are MINOR_T 6356752.314140356 as 6356752.314.\n");
    run = runCli({"convert", ntf, path("quiet.asc"), "-q"});
    EXPECT_EQ(run.err, "");
    run = runCli({"convert", fixture("nested.gsb"), path("nested.asc")});
    EXPECT_EQ(run.err, "");
}

namespace {
// A header text with NULs inside keeps every byte through a binary conversion (it came out
// as "A" and blanks before); a sub-grid name with one is refused, never renamed.
TEST(ConvertCliBytes, NulsInsideTextsKeptNamesRefused) {
    const fs::path dir = scratchFolder("cli-convert/NulsInsideTexts");
    const std::string original = (dir / "original.gsb").string();
    ASSERT_EQ(writeFixtureGrid(original, FixtureKind::Nested), 0);
    std::string bytes = fileBytes(original);
    constexpr std::size_t kVersionValue = 4 * 16 + 8;
    bytes.replace(kVersionValue, 8, std::string("A\0B\0C\0D\0", 8));
    const std::string texts = (dir / "texts.gsb").string();
    writeBytes(texts, bytes);
    const std::string copy = (dir / "copy.gsb").string();
    CliRun run = runCli({"convert", texts, copy, "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fileBytes(copy).substr(kVersionValue, 8), std::string("A\0B\0C\0D ", 8));

    const std::size_t name = bytes.find("MID01   ");
    ASSERT_NE(name, std::string::npos);
    bytes.replace(name, 8, std::string("MI\0D01  ", 8));
    const std::string named = (dir / "named.gsb").string();
    writeBytes(named, bytes);
    run = runCli({"convert", named, (dir / "renamed.gsb").string(), "-q"});
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_FALSE(fs::exists(dir / "renamed.gsb"));
}
} // namespace
