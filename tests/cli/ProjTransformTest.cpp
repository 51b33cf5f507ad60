// transform against PROJ: the same points through `cct +proj=hgridshift` and through
// tessel-cli, forward and inverse, on the six grids proj-data ships and the nested sample
// grid, and on each of them converted to GeoTIFF (where tessel-cli must also give, byte for
// byte, what it gives on the .gsb). Points are drawn at random but also where the rules bite: inside the finest
// children, on node lines and nodes, on every sub-grid's edges (shared with a parent or a
// sibling), a hair inside and outside them, and outside the grid altogether.
#include "CommandOutput.h"
#include "CliRunner.h"

#include "GridFileInfo.h"
#include "PointQuery.h"
#include "SignedDegrees.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {
constexpr int kPoints = 12000;
constexpr double kAgreement = 1e-10 + 1e-12; // degrees: cct's ten decimals, printing included

struct Box {
    double south, north, west, east, latStep, lonStep; // degrees, north and east positive
};

std::vector<Box> subGridBoxes(const GridFileInfo& grid) {
    std::vector<Box> boxes;
    for (int i = 0; i < grid.NUM_FILE; ++i) {
        const SubGridInfo& g = grid.pSubGrids[i];
        boxes.push_back({signedLatitudeDegrees(g.S_LAT), signedLatitudeDegrees(g.N_LAT),
                         signedLongitudeDegrees(g.W_LONG), signedLongitudeDegrees(g.E_LONG),
                         g.LAT_INC / 3600.0, g.LONG_INC / 3600.0});
    }
    return boxes;
}

// Latitude and longitude pairs, in degrees.
std::vector<std::pair<double, double>> testPoints(const std::vector<Box>& boxes, unsigned seed) {
    std::mt19937_64 random(seed);
    const auto uniform = [&](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(random);
    };
    const auto pick = [&](std::size_t n) {
        return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
    };
    Box all = boxes[0];
    for (const Box& b : boxes) {
        all.south = std::fmin(all.south, b.south);
        all.north = std::fmax(all.north, b.north);
        all.west = std::fmin(all.west, b.west);
        all.east = std::fmax(all.east, b.east);
    }
    const double marginLat = 0.1 * (all.north - all.south), marginLon = 0.1 * (all.east - all.west);
    std::vector<std::pair<double, double>> points;
    while (points.size() < kPoints) {
        const Box& b = boxes[pick(boxes.size())];
        const auto rows = static_cast<std::int64_t>(std::llround((b.north - b.south) / b.latStep));
        const auto cols = static_cast<std::int64_t>(std::llround((b.east - b.west) / b.lonStep));
        const auto nodeLat = [&] {
            return b.south + static_cast<double>(pick(static_cast<std::size_t>(rows) + 1)) * b.latStep;
        };
        const auto nodeLon = [&] {
            return b.west + static_cast<double>(pick(static_cast<std::size_t>(cols) + 1)) * b.lonStep;
        };
        // A hair next to an edge: inside or outside PROJ's tolerances, either side.
        const double hairs[] = {0.0, 1e-9, -1e-9, 2e-6, -2e-6, 1e-4, -1e-4};
        const auto hair = [&](double step) { return hairs[pick(std::size(hairs))] * step; };
        switch (pick(8)) {
        case 0: // anywhere around the grid, outside too
            points.emplace_back(uniform(all.south - marginLat, all.north + marginLat),
                                uniform(all.west - marginLon, all.east + marginLon));
            break;
        case 1:
        case 2: // inside a sub-grid: children are picked as often as parents
            points.emplace_back(uniform(b.south, b.north), uniform(b.west, b.east));
            break;
        case 3: // on a latitude node line
            points.emplace_back(nodeLat(), uniform(b.west, b.east));
            break;
        case 4: // on a longitude node line
            points.emplace_back(uniform(b.south, b.north), nodeLon());
            break;
        case 5: // on a node
            points.emplace_back(nodeLat(), nodeLon());
            break;
        case 6: { // on an edge, or a hair from it
            const double lat = uniform(b.south, b.north), lon = uniform(b.west, b.east);
            switch (pick(4)) {
            case 0: points.emplace_back(b.south + hair(b.latStep), lon); break;
            case 1: points.emplace_back(b.north + hair(b.latStep), lon); break;
            case 2: points.emplace_back(lat, b.west + hair(b.lonStep)); break;
            default: points.emplace_back(lat, b.east + hair(b.lonStep)); break;
            }
            break;
        }
        default: // a corner, or a hair from it
            points.emplace_back((pick(2) ? b.south : b.north) + hair(b.latStep),
                                (pick(2) ? b.west : b.east) + hair(b.lonStep));
            break;
        }
    }
    return points;
}

struct Result {
    bool shifted = false;
    double latitude = 0, longitude = 0;
};

// cct prints "lon lat z t" per point, or "# Record N TRANSFORMATION ERROR: <line>" followed by
// the reason on a line of its own.
std::vector<Result> cctResults(const std::string& text) {
    std::vector<Result> results;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("# Record", 0) == 0) {
            results.push_back({});
            continue;
        }
        const std::size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos || line[first] == '(')
            continue; // the reason of an error
        Result r;
        std::istringstream fields(line);
        r.shifted = static_cast<bool>(fields >> r.longitude >> r.latitude);
        results.push_back(r);
    }
    return results;
}

// tessel-cli prints "lat lon" per point, or a line beginning "# line N" for one it cannot.
std::vector<Result> ourResults(const std::string& text) {
    std::vector<Result> results;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        Result r;
        if (line.rfind("# line", 0) != 0) {
            std::istringstream fields(line);
            r.shifted = static_cast<bool>(fields >> r.latitude >> r.longitude);
        }
        results.push_back(r);
    }
    return results;
}

struct GridCase {
    std::string name;
    std::string path;
    bool geoTiff = false; // the grid converted to .tif first
};

std::vector<GridCase> gridCases() {
    std::vector<GridCase> cases;
    for (const char* name : {"BETA2007", "CHENYX06", "CHENYX06_etrs", "CHENYX06a", "ntf_r93",
                             "nzgd2kgrid0005"})
        cases.push_back({name, std::string("/usr/share/proj/") + name + ".gsb"});
    cases.push_back({"sample", TESSEL_SAMPLE_GRID});
#ifdef TESSEL_GTG_READER
    const std::size_t binary = cases.size();
    for (std::size_t i = 0; i < binary; ++i)
        cases.push_back({cases[i].name + "_tif", cases[i].path, true});
#endif
    return cases;
}

void PrintTo(const GridCase& c, std::ostream* out) {
    *out << c.name;
}

class ProjTransform : public ::testing::TestWithParam<GridCase> {};

TEST_P(ProjTransform, GivesCctsCoordinatesForwardAndInverse) {
    const GridCase& grid = GetParam();
    if (!std::filesystem::exists(grid.path) || std::system("command -v cct > /dev/null") != 0)
        GTEST_SKIP() << grid.path << " or cct is missing (proj-bin, proj-data)";
    const std::filesystem::path folder = std::filesystem::path(TESSEL_TEST_TMP) / "proj-transform";
    std::filesystem::create_directories(folder);
    std::string path = grid.path;
    if (grid.geoTiff) {
        path = (folder / (grid.name + ".tif")).string();
        std::filesystem::remove(path);
        const CliRun convert = runCli({"convert", grid.path, path, "-q"});
        ASSERT_EQ(convert.status, 0) << convert.err;
    }
    CPointQuery query(path);
    ASSERT_EQ(query.code(), 0);
    // The same points for a grid and its .tif.
    const auto points = testPoints(subGridBoxes(query.grid()), 20261221u + grid.path.size());

    const std::string ours = (folder / (std::string(grid.name) + "-latlon.txt")).string();
    const std::string theirs = (folder / (std::string(grid.name) + "-lonlat.txt")).string();
    {
        std::ofstream a(ours), b(theirs);
        char text[128];
        for (const auto& [lat, lon] : points) {
            std::snprintf(text, sizeof text, "%.17g %.17g\n", lat, lon);
            a << text;
            std::snprintf(text, sizeof text, "%.17g %.17g\n", lon, lat);
            b << text;
        }
    }
    for (const bool inverse : {false, true}) {
        SCOPED_TRACE(inverse ? "inverse" : "forward");
        const std::vector<Result> cct =
            cctResults(commandOutput(std::string("cct -d 10 -z 0 -t 0 ") + (inverse ? "-I " : "") +
                                     "+proj=hgridshift +grids=" + path + " < " + theirs +
                                     " 2>/dev/null"));
        std::vector<std::string> args = {"transform", path, "--input", ours};
        if (inverse)
            args.push_back("--inverse");
        const CliRun run = runCli(args);
        if (grid.geoTiff) {
            args[1] = grid.path;
            EXPECT_EQ(run.out, runCli(args).out) << "the .tif and the .gsb differ";
        }
        const std::vector<Result> mine = ourResults(run.out);
        ASSERT_EQ(cct.size(), points.size());
        ASSERT_EQ(mine.size(), points.size());
        int outside = 0, mismatches = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Result& c = cct[i];
            const Result& m = mine[i];
            outside += c.shifted ? 0 : 1;
            const bool agree = c.shifted == m.shifted &&
                               (!c.shifted || (std::fabs(c.latitude - m.latitude) <= kAgreement &&
                                               std::fabs(c.longitude - m.longitude) <= kAgreement));
            if (!agree && ++mismatches <= 5)
                ADD_FAILURE() << "point " << i + 1 << " (" << points[i].first << ", "
                              << points[i].second << "): cct "
                              << (c.shifted ? std::to_string(c.latitude) + " " +
                                                  std::to_string(c.longitude)
                                            : "outside")
                              << ", tessel-cli "
                              << (m.shifted ? std::to_string(m.latitude) + " " +
                                                  std::to_string(m.longitude)
                                            : "outside");
        }
        EXPECT_EQ(mismatches, 0);
        // Outside points were drawn, and tessel-cli says so in its status.
        EXPECT_GT(outside, 0);
        EXPECT_EQ(run.status, 1);
    }
}

#ifdef TESSEL_GTG_READER
// PROJ builds a GeoTIFF grid's tree by its own rule: a parent_grid_name that names a grid not
// holding the child counts for nothing, and the child goes where its extent fits. The sample
// with TOP02 (north of everything) naming FINE01 as its parent: in the .gsb TOP02 serves no
// point, in the .tif it is a top-level grid. tessel-cli must give what cct gives on each.
TEST(ProjTransformTrees, EachEncodingKeepsItsOwnTreeRule) {
    if (std::system("command -v cct > /dev/null") != 0)
        GTEST_SKIP() << "cct is missing (proj-bin)";
    const std::filesystem::path folder = std::filesystem::path(TESSEL_TEST_TMP) / "proj-trees";
    std::filesystem::create_directories(folder);
    const std::string ascii = (folder / "sample.asc").string(), odd = (folder / "odd.asc").string();
    std::filesystem::remove(ascii);
    ASSERT_EQ(runCli({"convert", TESSEL_SAMPLE_GRID, ascii, "-q"}).status, 0);
    std::string text;
    {
        std::ifstream in(ascii, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t top2 = text.find("SUB_NAMETOP02   \r\nPARENT  NONE    ");
    ASSERT_NE(top2, std::string::npos);
    text.replace(top2 + 26, 8, "FINE01  ");
    std::ofstream(odd, std::ios::binary) << text;
    CPointQuery query(odd);
    ASSERT_EQ(query.code(), 0);
    const auto points = testPoints(subGridBoxes(query.grid()), 20261222u);
    const std::string ours = (folder / "latlon.txt").string(), theirs = (folder / "lonlat.txt").string();
    {
        std::ofstream a(ours), b(theirs);
        char line[128];
        for (const auto& [lat, lon] : points) {
            std::snprintf(line, sizeof line, "%.17g %.17g\n", lat, lon);
            a << line;
            std::snprintf(line, sizeof line, "%.17g %.17g\n", lon, lat);
            b << line;
        }
    }
    std::vector<Result> byProj[2];
    const char* const types[2] = {"gsb", "tif"};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(types[k]);
        const std::string grid = (folder / (std::string("odd.") + types[k])).string();
        std::filesystem::remove(grid);
        ASSERT_EQ(runCli({"convert", odd, grid, "-q"}).status, 0);
        byProj[k] = cctResults(commandOutput("cct -d 10 -z 0 -t 0 +proj=hgridshift +grids=" +
                                             grid + " < " + theirs + " 2>/dev/null"));
        const std::vector<Result> mine = ourResults(runCli({"transform", grid, "--input", ours}).out);
        ASSERT_EQ(byProj[k].size(), points.size());
        ASSERT_EQ(mine.size(), points.size());
        int mismatches = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Result& c = byProj[k][i];
            const Result& m = mine[i];
            const bool agree = c.shifted == m.shifted &&
                               (!c.shifted || (std::fabs(c.latitude - m.latitude) <= kAgreement &&
                                               std::fabs(c.longitude - m.longitude) <= kAgreement));
            if (!agree && ++mismatches <= 5)
                ADD_FAILURE() << "point " << points[i].first << ", " << points[i].second
                              << ": cct " << (c.shifted ? "shifts it" : "outside")
                              << ", tessel-cli " << (m.shifted ? "shifts it" : "outside");
        }
        EXPECT_EQ(mismatches, 0);
    }
    // The two rules do differ here: TOP02's points.
    int differ = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
        differ += !byProj[0][i].shifted && byProj[1][i].shifted ? 1 : 0;
    EXPECT_GT(differ, 100);
}
#endif

INSTANTIATE_TEST_SUITE_P(ProjGrids, ProjTransform, ::testing::ValuesIn(gridCases()),
                         [](const auto& info) { return info.param.name; });
} // namespace
