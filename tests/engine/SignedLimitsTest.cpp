// Limits in the header's own signed frame (positive north, positive west): the south/east
// path is the special case -|value| of it, byte for byte, and grids north of the equator, west
// of Greenwich or across either are selected on the same differences.
#include "FixtureGrids.h"
#include "Geodesy.h"
#include "GridEngine.h"
#include "TestFiles.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Window {
    double east, west, south, north; // degrees as a front end hands them to Extract
};

// Runs one extraction of parent into path and returns the new file's bytes followed by the
// log section, so that a test compares both at once.
std::string cut(GridFileInfo* parent, const fs::path& path, const Window& w, LimitSigns signs,
                int* code) {
    GridFileInfo newGrid{};
    std::snprintf(newGrid.szFileName, kFileNameSize, "%s", utf8Text(path).c_str());
    std::snprintf(newGrid.szFileType, kFileTypeSize, "%s",
                  path.extension().string().substr(1).c_str());
    const fs::path logPath = path.string() + ".log";
    std::FILE* log = std::fopen(utf8Text(logPath).c_str(), "wb");
    CGridEngine engine;
    ExtractOptions options;
    options.signs = signs;
    engine.Extract(w.east, w.west, w.south, w.north, parent, &newGrid, log, code, options);
    std::fclose(log);
    std::string bytes = *code == kSuccess ? fileBytes(path) : std::string();
    return bytes + "\n--log--\n" + fileBytes(logPath);
}

Window southEast(const Window& w) {
    return {-std::fabs(w.east), -std::fabs(w.west), -std::fabs(w.south), -std::fabs(w.north)};
}

struct Encoding {
    const char* name;
    const char* in;
    const char* out;
};

class SignedLimitsOnFixtures : public testing::TestWithParam<Encoding> {};

// Random windows over the nested tree (inside, across its edges, beyond it, also misordered
// ones): both paths give the same result code, the same file and the same log. Typed signs
// are mixed, since the south/east path ignores them.
TEST_P(SignedLimitsOnFixtures, SouthEastPathIsTheSignedPathOfMinusAbs) {
    const fs::path folder = scratchFolder(std::string("signed_") + GetParam().name);
    FixtureGrid parent;
    ASSERT_EQ(writeFixtureGrid((folder / (std::string("in.") + GetParam().in)).string(),
                               FixtureKind::Nested, {}, &parent),
              kSuccess);
    std::mt19937 random(1207);
    std::uniform_real_distribution<double> latitude(25.0, 38.0), longitude(148.0, 158.0);
    std::bernoulli_distribution negative(0.5);
    int kept = 0;
    for (int k = 0; k < 60; ++k) {
        Window typed{longitude(random), longitude(random), latitude(random), latitude(random)};
        for (double* v : {&typed.east, &typed.west, &typed.south, &typed.north})
            if (negative(random))
                *v = -*v;
        const std::string out = std::string(".") + GetParam().out;
        int unsignedCode = -1, signedCode = -1;
        const std::string before =
            cut(parent.grid(), folder / ("a" + out), typed, LimitSigns::SouthEast, &unsignedCode);
        const std::string after = cut(parent.grid(), folder / ("b" + out), southEast(typed),
                                      LimitSigns::Signed, &signedCode);
        ASSERT_EQ(unsignedCode, signedCode) << "window " << k;
        // The log names the output file: a and b differ there only.
        std::string expected = before;
        for (std::size_t at = expected.find("a" + out); at != std::string::npos;
             at = expected.find("a" + out, at + 1))
            if (at > 0 && (expected[at - 1] == '/' || expected[at - 1] == '\\'))
                expected[at] = 'b';
        ASSERT_TRUE(expected == after) << "window " << k << ": " << typed.east << " "
                                       << typed.west << " " << typed.south << " " << typed.north;
        kept += unsignedCode == kSuccess ? 1 : 0;
    }
    // The table must exercise real cuts, not only refusals.
    EXPECT_GT(kept, 10);
}

INSTANTIATE_TEST_SUITE_P(Encodings, SignedLimitsOnFixtures,
                         testing::Values(Encoding{"binToBin", "gsb", "gsb"},
                                         Encoding{"ascToAsc", "asc", "asc"},
                                         Encoding{"binToAsc", "gsb", "asc"},
                                         Encoding{"ascToBin", "asc", "gsb"}),
                         [](const testing::TestParamInfo<Encoding>& info) {
                             return std::string(info.param.name);
                         });

// A one-sub-grid header placed anywhere on the earth, in seconds of the header frame.
struct PlacedGrid {
    GridFileInfo info{};
    SubGridInfo table[1]{};
    PlacedGrid(double south, double north, double eastLongWest, double westLongWest,
               double interval) {
        std::memcpy(info.GS_TYPE, "SECONDS ", kNameSize);
        std::memcpy(info.VERSION, "NTv2.0  ", kNameSize);
        info.NUM_OREC = 11;
        info.NUM_SREC = 11;
        info.NUM_FILE = 1;
        SubGridInfo& g = table[0];
        std::memcpy(g.SUB_NAME, "PLACED  ", kNameSize);
        std::memcpy(g.PARENT, kTopLevelParent, kNameSize);
        g.S_LAT = south * 3600;
        g.N_LAT = north * 3600;
        g.E_LONG = eastLongWest * 3600;
        g.W_LONG = westLongWest * 3600;
        g.LAT_INC = g.LONG_INC = interval * 3600;
        info.pSubGrids = table;
    }
};

struct PlacedCase {
    const char* name;
    double south, north, eastLong, westLong, interval; // the grid, degrees positive north / west
    Window limits;                                     // signed, positive north / west
    double keptSouth, keptNorth, keptEast, keptWest;   // degrees, after snapping and clipping
};

// Grids of every quadrant and across the equator and Greenwich: the window snaps outward onto
// the node lines and is clipped to the grid, as for a southern-eastern grid.
const PlacedCase kPlaced[] = {
    // Germany-like: 47N..55N, 5E..15E every 0.1 degree.
    {"north_east", 47, 55, -15, -5, 0.1, {-8.33, -6.04, 48.02, 49.99}, 48.0, 50.0, -8.4, -6.0},
    // France-like, across Greenwich: 41N..52N, 5.5W..10E every 0.1 degree.
    {"across_greenwich", 41, 52, -10, 5.5, 0.1, {-1.05, 2.95, 45.0, 46.0}, 45.0, 46.0, -1.1, 3.0},
    {"wholly_west", 41, 52, -10, 5.5, 0.1, {1.0, 4.02, 44.0, 44.5}, 44.0, 44.5, 1.0, 4.1},
    // Across the equator and reaching past the grid's south edge: that edge is kept.
    {"across_equator", -10, 10, -40, -30, 0.5, {-35.2, -34.1, -20, 2.2}, -10, 2.5, -35.5, -34.0},
    {"south_west", -40, -20, 60, 70, 1.0, {61.5, 63.5, -30.5, -25.5}, -31, -25, 61, 64},
};

class PlacedGrids : public testing::TestWithParam<PlacedCase> {};

TEST_P(PlacedGrids, SignedWindowSnapsAndClips) {
    const PlacedCase& c = GetParam();
    PlacedGrid parent(c.south, c.north, c.eastLong, c.westLong, c.interval);
    GridFileInfo newGrid{};
    SubGridInfo table[1]{};
    newGrid.pSubGrids = table;
    CGridEngine engine;
    engine.PrepareNewHeaderSigned(c.limits.east, c.limits.west, c.limits.south, c.limits.north,
                                  &parent.info, &newGrid);
    ASSERT_EQ(newGrid.NUM_FILE, 1);
    EXPECT_NEAR(table[0].S_LAT, c.keptSouth * 3600, 1e-6);
    EXPECT_NEAR(table[0].N_LAT, c.keptNorth * 3600, 1e-6);
    EXPECT_NEAR(table[0].E_LONG, c.keptEast * 3600, 1e-6);
    EXPECT_NEAR(table[0].W_LONG, c.keptWest * 3600, 1e-6);
    // The same window in the south/east path reads every limit as south and east: it lies
    // elsewhere and misses a grid that is not wholly there.
    if (c.south >= 0 || c.westLong > 0 || c.eastLong > 0) {
        GridFileInfo other{};
        SubGridInfo otherTable[1]{};
        other.pSubGrids = otherTable;
        engine.PrepareNewHeader(c.limits.east, c.limits.west, c.limits.south, c.limits.north,
                                &parent.info, &other);
        EXPECT_NE(std::memcmp(otherTable, table, sizeof table), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Quadrants, PlacedGrids, testing::ValuesIn(kPlaced),
                         [](const testing::TestParamInfo<PlacedCase>& info) {
                             return std::string(info.param.name);
                         });

// The placed grid written as a binary file, every shift zero.
bool writePlaced(PlacedGrid& grid, const fs::path& path) {
    std::FILE* out = std::fopen(utf8Text(path).c_str(), "wb");
    if (out == nullptr)
        return false;
    SubGridInfo& g = grid.table[0];
    g.GS_COUNT = static_cast<std::int32_t>((std::llround((g.N_LAT - g.S_LAT) / g.LAT_INC) + 1) *
                                           (std::llround((g.W_LONG - g.E_LONG) / g.LONG_INC) + 1));
    bool ok = CGridEngine::WriteBinaryOverview(out, &grid.info) &&
              CGridEngine::WriteBinarySubGridHeader(out, &grid.info, 0);
    for (std::int32_t k = 0; ok && k < g.GS_COUNT; ++k)
        ok = CGridEngine::WriteBinaryShift(out, 0.0f, 0.0f, 0.0f, 0.0f);
    ok = ok && CGridEngine::WriteBinaryEnd(out);
    return std::fclose(out) == 0 && ok;
}

// The log's limits lines: degrees positive north and east, so a west longitude carries its
// minus; a southern-eastern grid's lines read as they always did (the fixtures' tests).
TEST(SignedLimits, LogLinesCarryTheHemisphere) {
    const fs::path folder = scratchFolder("signed_log");
    for (const PlacedCase& c : kPlaced) {
        PlacedGrid parent(c.south, c.north, c.eastLong, c.westLong, c.interval);
        const fs::path input = folder / (std::string(c.name) + ".gsb");
        ASSERT_TRUE(writePlaced(parent, input));
        std::snprintf(parent.info.szFileName, kFileNameSize, "%s", utf8Text(input).c_str());
        std::snprintf(parent.info.szFileType, kFileTypeSize, "gsb");
        parent.table[0].lBinaryOffset = 2 * 176;
        int code = -1;
        const std::string bytes =
            cut(&parent.info, folder / (std::string(c.name) + "_cut.gsb"), c.limits,
                LimitSigns::Signed, &code);
        ASSERT_EQ(code, kSuccess) << c.name;
        const std::string log = bytes.substr(bytes.find("\n--log--\n"));
        char expected[200];
        std::snprintf(expected, sizeof expected,
                      "    N_LAT: %15.6fd\r\n    S_LAT: %15.6fd\r\n    W_LONG:%15.6fd\r\n"
                      "    E_LONG:%15.6fd\r\n",
                      c.keptNorth, c.keptSouth, -c.keptWest, -c.keptEast);
        EXPECT_NE(log.find(expected), std::string::npos) << c.name << "\n" << log;
    }
}

// New Zealand's grid from proj-data: a signed cut equals the south/east cut byte for byte.
TEST(SignedLimits, NewZealandGridCutsTheSame) {
    const char* path = "/usr/share/proj/nzgd2kgrid0005.gsb";
    if (!fs::exists(path))
        GTEST_SKIP() << path << " is not installed (proj-data)";
    GridFileInfo parent{};
    int code = -1;
    ReadGridFileHeader(path, "gsb", &parent, &code);
    ASSERT_EQ(code, kSuccess);
    const fs::path folder = scratchFolder("signed_nz");
    const Window wellington{176.0, 174.0, 42.0, 40.0};
    for (const char* type : {"gsb", "asc"}) {
        int a = -1, b = -1;
        const std::string before = cut(&parent, folder / (std::string("a.") + type), wellington,
                                       LimitSigns::SouthEast, &a);
        const std::string after = cut(&parent, folder / (std::string("a.") + type),
                                      southEast(wellington), LimitSigns::Signed, &b);
        ASSERT_EQ(a, kSuccess);
        ASSERT_EQ(b, kSuccess);
        EXPECT_GT(before.size(), 5000u); // 21 x 21 nodes
        EXPECT_TRUE(before == after) << type;
    }
    FreeGridFileHeader(&parent);
}

} // namespace
