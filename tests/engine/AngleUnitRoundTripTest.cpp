// A whole grid extracted in every header angle unit and every pair of encodings re-reads with
// the input's node counts and shift values. ASCII headers carry six decimals of the unit, so
// a DEGREES or RADIANS span falls short of whole intervals by far more than 1e-5 seconds:
// counting nodes by rounding down then lost a row and a column and shifted every row
// (found by fuzz_extraction on its seeds).
#include "FixtureGrids.h"
#include "ScratchStream.h"
#include "Geodesy.h"
#include "GridEngine.h"
#include "ShiftRecords.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {
struct RoundTripCase {
    const char* name;
    const char* unit;
    const char* input;
    const char* output;
    // 20 where six decimals of the unit would move the nodes of a binary grid's doubles
    int expected = kSuccess;
};

// The shift record k (from 0) of sub-grid g of a grid file whose header has been read.
bool readShift(std::FILE* f, const GridFileInfo& grid, int g, std::int64_t k, float v[4]) {
    const SubGridInfo& s = grid.pSubGrids[g];
    const bool ascii = CGridEngine::GridFileType(grid.szFileType) == kTypeAscii;
    const std::int64_t at = ascii ? s.posAsciiStart + 42 * k : s.lBinaryOffset + 16 * k;
    if (fseeko(f, at, SEEK_SET) != 0)
        return false;
    return (ascii ? readAsciiShift(f, v) : readBinaryShift(f, v)) == kSuccess;
}

class AngleUnitRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(AngleUnitRoundTrip, WholeGridKeepsItsNodes) {
    const RoundTripCase& c = GetParam();
    const auto folder = scratchFolder(std::string("unit-") + c.name);
    const std::string input = (folder / c.input).string();
    const std::string output = (folder / c.output).string();
    FixtureOptions options;
    options.gsType = c.unit;
    FixtureGrid fixture;
    ASSERT_EQ(writeFixtureGrid(input, FixtureKind::Nested, options, &fixture), kSuccess);

    GridFileInfo parent{};
    int code = -1;
    ReadGridFileHeader(input.c_str(), std::strrchr(c.input, '.') + 1, &parent, &code);
    ASSERT_EQ(code, kSuccess);
    GridFileInfo newGrid{};
    std::snprintf(newGrid.szFileName, sizeof newGrid.szFileName, "%s", output.c_str());
    std::snprintf(newGrid.szFileType, sizeof newGrid.szFileType, "%s",
                  std::strrchr(c.output, '.') + 1);
    std::FILE* log = scratchStream();
    CGridEngine engine;
    // Around the whole fixture: 36S..27S, 150E..156E.
    engine.Extract(157.0, 149.0, 37.0, 26.0, &parent, &newGrid, log, &code);
    std::fclose(log);
    ASSERT_EQ(code, c.expected);
    if (c.expected != kSuccess) {
        EXPECT_FALSE(std::filesystem::exists(output));
        FreeGridFileHeader(&parent);
        return;
    }

    GridFileInfo reread{};
    ReadGridFileHeader(output.c_str(), newGrid.szFileType, &reread, &code);
    ASSERT_EQ(code, kSuccess);
    ASSERT_EQ(reread.NUM_FILE, fixture.info.NUM_FILE);
    std::FILE* f = std::fopen(output.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    for (int g = 0; g < reread.NUM_FILE; ++g) {
        const SubGridInfo& want = fixture.table[g];
        ASSERT_EQ(reread.pSubGrids[g].GS_COUNT, want.GS_COUNT) << "sub-grid " << g;
        const auto columns = std::llround((want.W_LONG - want.E_LONG) / want.LONG_INC) + 1;
        for (std::int64_t k = 0; k < want.GS_COUNT; ++k) {
            float got[4], expected[4];
            ASSERT_TRUE(readShift(f, reread, g, k, got)) << "sub-grid " << g << " record " << k;
            fixtureShift(g, k / columns, k % columns, false, expected);
            ASSERT_EQ(std::memcmp(got, expected, sizeof got), 0)
                << "sub-grid " << g << " record " << k;
        }
    }
    std::fclose(f);
    FreeGridFileHeader(&reread);
    FreeGridFileHeader(&parent);
}

// TOP02's south edge 1e-4 seconds off its node line, as a DEGREES header may hold it: limits
// snapped onto that line meet TOP02 along its edge only. Taken for a sliver of area, TOP02
// was kept as one row whose south and north the ASCII header wrote alike, so the new grid
// did not read back (found by fuzz_extraction).
TEST(AngleUnitSelection, EdgeOffItsNodeLineByLessThanTheUnitsPrecisionIsOnlyTouched) {
    const auto folder = scratchFolder("unit-edge");
    const std::string input = (folder / "degrees.gsb").string();
    const std::string output = (folder / "new.asc").string();
    FixtureOptions options;
    options.gsType = "DEGREES";
    FixtureGrid fixture;
    ASSERT_EQ(writeFixtureGrid(input, FixtureKind::Nested, options, &fixture), kSuccess);
    std::FILE* f = std::fopen(input.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    const double south = -(30.0 + 1e-4 / 3600.0); // S_LAT is the header's fifth record
    ASSERT_EQ(fseeko(f, fixture.table[3].lBinaryOffset - 176 + 4 * 16 + 8, SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(&south, sizeof south, 1, f), 1u);
    ASSERT_EQ(std::fclose(f), 0);

    GridFileInfo parent{};
    int code = -1;
    ReadGridFileHeader(input.c_str(), "gsb", &parent, &code);
    ASSERT_EQ(code, kSuccess);
    GridFileInfo newGrid{};
    std::snprintf(newGrid.szFileName, sizeof newGrid.szFileName, "%s", output.c_str());
    std::snprintf(newGrid.szFileType, sizeof newGrid.szFileType, "asc");
    std::FILE* log = scratchStream();
    CGridEngine engine;
    engine.Extract(155.9, 149.0, 35.9, 30.1, &parent, &newGrid, log, &code);
    std::fclose(log);
    // Six decimals of a degree would move MID01's nodes: as ASCII only in SECONDS.
    ASSERT_EQ(code, kAnglesUnfit);
    ExtractOptions seconds;
    seconds.secondsHeader = true;
    log = scratchStream();
    engine.Extract(155.9, 149.0, 35.9, 30.1, &parent, &newGrid, log, &code, seconds);
    std::fclose(log);
    FreeGridFileHeader(&parent);
    ASSERT_EQ(code, kSuccess);
    EXPECT_EQ(newGrid.NUM_FILE, 3); // TOP01, MID01, FINE01

    GridFileInfo reread{};
    ReadGridFileHeader(output.c_str(), "asc", &reread, &code);
    EXPECT_EQ(code, kSuccess);
    EXPECT_EQ(reread.NUM_FILE, 3);
    FreeGridFileHeader(&reread);
}

INSTANTIATE_TEST_SUITE_P(
    Units, AngleUnitRoundTrip,
    testing::Values(RoundTripCase{"SecondsAscii", "SECONDS", "in.asc", "new.asc"},
                    RoundTripCase{"MinutesAscii", "MINUTES", "in.asc", "new.gsb"},
                    RoundTripCase{"DegreesAscii", "DEGREES", "in.asc", "new.asc"},
                    RoundTripCase{"DegreesAsciiToBinary", "DEGREES", "in.asc", "new.gsb"},
                    RoundTripCase{"DegreesBinaryToAscii", "DEGREES", "in.gsb", "new.asc",
                                  kAnglesUnfit},
                    RoundTripCase{"RadiansAscii", "RADIANS", "in.asc", "new.asc"},
                    RoundTripCase{"RadiansBinaryToAscii", "RADIANS", "in.gsb", "new.asc",
                                  kAnglesUnfit},
                    RoundTripCase{"RadiansBinary", "RADIANS", "in.gsb", "new.gsb"}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace
