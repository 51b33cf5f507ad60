// Windows of DEGREES and RADIANS grids read from six-decimal ASCII headers give the same cut
// as the same window of a SECONDS copy of the grid: the same sub-grids, node counts and shift
// values, and a file that reads back. Edges snapped on node lines counted from opposite edges
// missed each other there: cuts that did not read back, a sub-grid strip lost, or code 12 for
// an area inside a sub-grid.
#include "ExtractToFile.h"
#include "FixtureGrids.h"
#include "Geodesy.h"
#include "GridEngine.h"
#include "ReadBack.h"
#include "TestFiles.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {
namespace fs = std::filesystem;

struct Cut {
    int code = -1;
    ReadBackGrid grid;
    int reread = -1; // the header reader's code on the new file
};

Cut cutOf(GridFileInfo* parent, const fs::path& output, double east, double west, double south,
          double north) {
    Cut cut;
    cut.code = extractToFile(parent, output, east, west, south, north);
    if (cut.code == kSuccess) {
        cut.grid = readBack(fileBytes(output));
        GridFileInfo info{};
        ReadGridFileHeader(utf8Text(output).c_str(), output.extension().string().substr(1).c_str(), &info,
                           &cut.reread);
        FreeGridFileHeader(&info);
        fs::remove(output);
    }
    return cut;
}

class AngleUnitSweep : public testing::TestWithParam<const char*> {};

TEST_P(AngleUnitSweep, EveryWindowCutsAsTheSecondsCopy) {
    const std::string unit = GetParam();
    const fs::path folder = scratchFolder("sweep-" + unit);
    FixtureOptions options;
    options.gsType = unit;
    const fs::path coarse = folder / "coarse.asc", seconds = folder / "seconds.asc";
    ASSERT_EQ(writeFixtureGrid(coarse.string(), FixtureKind::Nested, options), kSuccess);
    ASSERT_EQ(writeFixtureGrid(seconds.string(), FixtureKind::Nested), kSuccess);
    GridFileInfo coarseGrid{}, secondsGrid{};
    int code = -1;
    ReadGridFileHeader(utf8Text(coarse).c_str(), "asc", &coarseGrid, &code);
    ASSERT_EQ(code, kSuccess);
    ReadGridFileHeader(utf8Text(seconds).c_str(), "asc", &secondsGrid, &code);
    ASSERT_EQ(code, kSuccess);

    std::mt19937 random(20240315);
    std::uniform_real_distribution<double> latitude(26.0, 37.0), longitude(149.0, 157.0);
    int kept = 0;
    for (int window = 0; window < 300; ++window) {
        // A third of the windows with edges on 5' lines, where the rounding of the header
        // puts them a hair to either side of a node line.
        auto pick = [&](std::uniform_real_distribution<double>& range) {
            const double value = range(random);
            return window % 3 == 0 ? std::round(value * 12.0) / 12.0 : value;
        };
        double north = pick(latitude), south = pick(latitude);
        double east = pick(longitude), west = pick(longitude);
        if (north > south)
            std::swap(north, south);
        if (west > east)
            std::swap(west, east);
        const char* type = window % 2 == 0 ? ".gsb" : ".asc";
        const Cut a = cutOf(&coarseGrid, folder / (std::string("a") + type), east, west, south,
                            north);
        const Cut b = cutOf(&secondsGrid, folder / (std::string("b") + type), east, west, south,
                            north);
        SCOPED_TRACE("window " + std::to_string(window) + ": N " + std::to_string(north) +
                     " S " + std::to_string(south) + " E " + std::to_string(east) + " W " +
                     std::to_string(west) + " " + type);
        ASSERT_EQ(a.code, b.code);
        if (a.code != kSuccess)
            continue;
        ++kept;
        EXPECT_EQ(a.reread, kSuccess) << "the cut does not read back";
        ASSERT_EQ(a.grid.subGrids.size(), b.grid.subGrids.size());
        for (std::size_t k = 0; k < a.grid.subGrids.size(); ++k) {
            const ReadBackSubGrid& x = a.grid.subGrids[k];
            const ReadBackSubGrid& y = b.grid.subGrids[k];
            EXPECT_EQ(x.name, y.name);
            EXPECT_EQ(x.parent, y.parent);
            EXPECT_EQ(x.count, y.count) << x.name;
            EXPECT_TRUE(x.shifts == y.shifts) << x.name;
        }
    }
    EXPECT_GT(kept, 100); // the sweep cut something most of the time
    FreeGridFileHeader(&coarseGrid);
    FreeGridFileHeader(&secondsGrid);
}

INSTANTIATE_TEST_SUITE_P(Units, AngleUnitSweep, testing::Values("DEGREES", "RADIANS", "MINUTES"),
                         [](const auto& info) { return std::string(info.param); });
} // namespace
