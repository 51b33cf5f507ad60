// tessel-cli compare on grids whose differences are known: a cut, an ASCII round trip, a
// copy in the other byte order, and a copy with values changed at known nodes; the difference
// field against GDAL's reading of two releases of one grid.
#include "CommandOutput.h"
#include "CliRunner.h"

#include "ByteOrder.h"
#include "GridCompare.h"
#include "GridFile.h"
#include "GridFileInfo.h"
#include "PointQuery.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <fstream>
#include <iterator>
#include <string>

namespace {
const std::string kSample = TESSEL_SAMPLE_GRID;

// A folder per test: ctest runs the tests of this program side by side, and several of them
// write the same file names (changed.gsb).
std::filesystem::path folder() {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path f = std::filesystem::path(TESSEL_TEST_TMP) / "values-compare" /
                                    (std::string(test->test_suite_name()) + "." + test->name());
    std::filesystem::create_directories(f);
    return f;
}

std::string bytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

nlohmann::json compareJson(const std::string& a, const std::string& b, int status,
                           std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"compare", a, b, "--json"};
    args.insert(args.end(), more.begin(), more.end());
    const CliRun run = runCli(args);
    EXPECT_EQ(run.status, status) << run.err << run.out;
    return nlohmann::json::parse(run.out);
}

const nlohmann::json& pairNamed(const nlohmann::json& json, const std::string& name) {
    for (const auto& s : json["subGrids"])
        if (s["a"] == name)
            return s;
    static const nlohmann::json none;
    ADD_FAILURE() << "no sub-grid " << name;
    return none;
}

TEST(CompareCli, AGridAgainstItsCutAgreesInsideAndTheRestIsOnlyInA) {
    const std::string cut = (folder() / "cut.gsb").string();
    std::filesystem::remove(cut);
    const CliRun extract =
        runCli({"extract", kSample, cut, "--limits", "32.3", "34", "153.3", "152.3", "-q"});
    ASSERT_EQ(extract.status, 0) << extract.err;
    const auto json = compareJson(kSample, cut, 0);
    EXPECT_EQ(json["valuesBeyondTolerance"], 0);
    const auto& fine = pairNamed(json, "FINE01");
    EXPECT_EQ(fine["b"], "FINE01");
    EXPECT_GT(fine["commonNodes"].get<int>(), 0);
    EXPECT_EQ(fine["commonNodes"].get<int>() + fine["onlyInA"].get<int>(), 169);
    EXPECT_EQ(fine["onlyInB"], 0);
    EXPECT_EQ(fine["values"]["latitudeShift"]["largestSeconds"], 0);
    // TOP02 lies north of the cut: only in A, whole.
    const auto& top2 = pairNamed(json, "TOP02");
    EXPECT_TRUE(top2["b"].is_null());
    EXPECT_EQ(top2["onlyInA"], 91);
}

TEST(CompareCli, AnAsciiRoundTripAgreesToSixDecimals) {
    const std::string grid = TESSEL_NZ_GRID;
    if (!std::filesystem::exists(grid))
        GTEST_SKIP() << grid << " is missing (proj-data)";
    const std::string ascii = (folder() / "nz.asc").string();
    std::filesystem::remove(ascii);
    ASSERT_EQ(runCli({"convert", grid, ascii, "-q"}).status, 0);
    const auto json = compareJson(grid, ascii, 0, {"--tolerance", "5e-7"});
    EXPECT_EQ(json["headerDifferences"][0]["field"], "encoding");
    for (const char* v : {"latitudeShift", "longitudeShift", "latitudeAccuracy",
                          "longitudeAccuracy"})
        EXPECT_LE(json["subGrids"][0]["values"][v]["largestSeconds"].get<double>(), 5e-7) << v;
    EXPECT_EQ(json["subGrids"][0]["commonNodes"], 19881);
}

TEST(CompareCli, TheOtherByteOrderIsTheSameGrid) {
    // Every number of the sample turned round, as a big-endian writer puts it.
    CPointQuery sample(kSample);
    ASSERT_EQ(sample.code(), 0);
    std::string bytes = bytesOf(kSample);
    const auto swap = [&](std::size_t at, std::size_t size) {
        std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    };
    for (std::size_t r = 0; r < 11; ++r)
        swap(r * 16 + 8, r < 3 ? 4 : (r < 7 ? 0 : 8));
    for (int i = 0; i < sample.grid().NUM_FILE; ++i) {
        const SubGridInfo& g = sample.grid().pSubGrids[i];
        const auto header = static_cast<std::size_t>(g.lBinaryOffset) - 176;
        for (std::size_t r = 4; r < 11; ++r)
            swap(header + r * 16 + 8, r < 10 ? 8 : 4);
        for (std::int32_t k = 0; k < g.GS_COUNT * 4; ++k)
            swap(static_cast<std::size_t>(g.lBinaryOffset) + static_cast<std::size_t>(k) * 4, 4);
    }
    swap(bytes.size() - 8, 8);
    const std::filesystem::path big = folder() / "big.gsb";
    writeFile(big, bytes);
    const auto json = compareJson(kSample, big.string(), 0);
    ASSERT_EQ(json["headerDifferences"].size(), 1u) << json.dump();
    EXPECT_EQ(json["headerDifferences"][0]["field"], "byteOrder");
    EXPECT_EQ(json["headerDifferences"][0]["b"], "big");
    EXPECT_EQ(json["subGrids"].size(), 4u);
    for (const auto& s : json["subGrids"])
        EXPECT_EQ(s["onlyInA"], 0);
}

struct Change {
    int subGrid;
    std::int64_t row, column;
    int value;
    float by;
    const char* name;
    const char* json;
};
// TOP01 and FINE01 have 13 columns; columns count from the east.
const Change kChanges[] = {{0, 3, 4, 0, 0.5f, "TOP01", "latitudeShift"},
                           {2, 7, 2, 3, 0.25f, "FINE01", "longitudeAccuracy"},
                           {3, 6, 12, 1, -1.0f, "TOP02", "longitudeShift"}};

// The sample with kChanges made to its values.
std::filesystem::path changedSample() {
    CPointQuery sample(kSample);
    EXPECT_EQ(sample.code(), 0);
    std::string bytes = bytesOf(kSample);
    for (const Change& c : kChanges) {
        const SubGridInfo& g = sample.grid().pSubGrids[c.subGrid];
        const auto at = static_cast<std::size_t>(g.lBinaryOffset + (c.row * 13 + c.column) * 16 +
                                                 c.value * 4);
        float v = getFloat(reinterpret_cast<const unsigned char*>(bytes.data() + at),
                           ByteOrder::Little);
        v += c.by;
        putFloat(reinterpret_cast<unsigned char*>(bytes.data() + at), v, ByteOrder::Little);
    }
    const std::filesystem::path changed = folder() / "changed.gsb";
    writeFile(changed, bytes);
    return changed;
}

TEST(CompareCli, FindsEachChangeAtItsNode) {
    const std::filesystem::path changed = changedSample();
    const auto json = compareJson(kSample, changed.string(), 1);
    EXPECT_EQ(json["valuesBeyondTolerance"], 3);
    EXPECT_EQ(json["agree"], false);
    for (const Change& c : kChanges) {
        const auto& value = pairNamed(json, c.name)["values"][c.json];
        EXPECT_NEAR(value["largestSeconds"].get<double>(), std::fabs(c.by), 1e-6) << c.name;
        EXPECT_EQ(value["largestAt"]["row"], c.row) << c.name;
        EXPECT_EQ(value["largestAt"]["column"], c.column) << c.name;
        EXPECT_EQ(value["beyondTolerance"], 1);
    }
    // TOP01's node row 3, column 4: 34.5 S, 154 E.
    const auto& at = pairNamed(json, "TOP01")["values"]["latitudeShift"]["largestAt"];
    EXPECT_DOUBLE_EQ(at["latitude"].get<double>(), -34.5);
    EXPECT_DOUBLE_EQ(at["longitude"].get<double>(), 154.0);
    // Within a tolerance above the changes, the grids agree.
    compareJson(kSample, changed.string(), 0, {"--tolerance", "1.5"});
    const CliRun text = runCli({"compare", kSample, changed.string()});
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.out.find("3 values differ by more than 0.000000\""), std::string::npos)
        << text.out;
    // -q: the same answer in the exit status alone, the picture still drawn.
    const std::string svg = (folder() / "quiet.svg").string();
    std::filesystem::remove(svg);
    for (const auto& [b, status] : {std::pair{changed.string(), 1}, std::pair{std::string(kSample), 0}}) {
        const CliRun quiet = runCli({"compare", kSample, b, "-q", "--svg", svg});
        EXPECT_EQ(quiet.status, status) << b;
        EXPECT_EQ(quiet.out + quiet.err, "") << b;
    }
    EXPECT_NE(bytesOf(svg).find("</svg>"), std::string::npos);
}

// The sample's TOP01 at twice its interval (every other row and column), as ASCII, with the
// latitude shift of its node row 2, column 3 raised by half a second.
std::string coarseSample() {
    const std::string ascii = (folder() / "fine.asc").string(), coarse = (folder() / "coarse.asc").string();
    std::filesystem::remove(ascii);
    EXPECT_EQ(runCli({"convert", kSample, ascii, "-q"}).status, 0);
    std::vector<std::string> lines;
    std::istringstream in(bytesOf(ascii));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line); // each keeps its CR
    // 11 overview lines, TOP01's 11, then its 13 x 13 shift lines.
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (i >= 11 && i < 22 && (line.rfind("LAT_INC", 0) == 0 || line.rfind("LONG_INC", 0) == 0))
            line.replace(line.find("1800.000000"), 11, "3600.000000");
        if (i >= 11 && i < 22 && line.rfind("GS_COUNT", 0) == 0)
            line = "GS_COUNT    49\r";
        if (i >= 22 && i < 22 + 169) {
            const std::size_t k = i - 22, row = k / 13, column = k % 13;
            if (row % 2 != 0 || column % 2 != 0)
                continue;
            if (row == 4 && column == 6) {
                char value[16];
                std::snprintf(value, sizeof value, "%10.6f", std::stod(line.substr(0, 10)) + 0.5);
                line.replace(0, 10, value);
            }
        }
        out += line + "\n";
    }
    writeFile(coarse, out);
    return coarse;
}

// Sub-grids of other intervals are compared on the nodes they share, each node found at its
// own row and column whichever grid is the finer.
TEST(CompareCli, ComparesOtherIntervalsOnTheNodesTheyShare) {
    const std::string coarse = coarseSample();
    struct Case {
        std::string a, b;
        std::int64_t common, between, row, column;
    };
    const std::vector<Case> cases = {
        {kSample, coarse, 49, 120, 4, 6}, // A the finer: half its nodes' rows and columns
        {coarse, kSample, 49, 0, 2, 3},
    };
    for (const Case& c : cases) {
        const auto json = compareJson(c.a, c.b, 1);
        EXPECT_EQ(json["valuesBeyondTolerance"], 1);
        const auto& top = pairNamed(json, "TOP01");
        EXPECT_EQ(top["commonNodes"], c.common);
        EXPECT_EQ(top["betweenNodesOfB"], c.between);
        EXPECT_EQ(top["onlyInA"], 0);
        const auto& lat = top["values"]["latitudeShift"];
        EXPECT_NEAR(std::fabs(lat["largestSeconds"].get<double>()), 0.5, 1e-6);
        EXPECT_EQ(lat["largestAt"]["row"], c.row);
        EXPECT_EQ(lat["largestAt"]["column"], c.column);
        // Node row 4 of 30' from 36 S, column 6 of 30' from 156 E: 34 S, 153 E.
        EXPECT_DOUBLE_EQ(lat["largestAt"]["latitude"].get<double>(), -34.0);
        EXPECT_DOUBLE_EQ(lat["largestAt"]["longitude"].get<double>(), 153.0);
        EXPECT_EQ(top["values"]["longitudeShift"]["largestSeconds"], 0);
        // The other sub-grids are the same in both.
        EXPECT_EQ(pairNamed(json, "FINE01")["values"]["latitudeShift"]["largestSeconds"], 0);
    }
}

// B - A over every node of A: each change at its node and nothing else, no value where B has
// no node.
TEST(CompareCli, TheDifferenceFieldIsBMinusAOnTheNodesInCommon) {
    const std::filesystem::path changed = changedSample();
    const std::string cut = (folder() / "field-cut.gsb").string();
    std::filesystem::remove(cut);
    ASSERT_EQ(runCli({"extract", kSample, cut, "--limits", "32.3", "34", "153.3", "152.3", "-q"})
                  .status,
              0);
    CGridFile a, b, c;
    ASSERT_EQ(openGrid(kSample, "gsb", a), 0);
    ASSERT_EQ(openGrid(changed.string(), "gsb", b), 0);
    ASSERT_EQ(openGrid(cut, "gsb", c), 0);
    CDifferenceField field(a.header(), b.header());
    ASSERT_EQ(field.openCode(), 0);
    int changes = 0;
    for (int i = 0; i < a.header().NUM_FILE; ++i)
        for (std::int64_t r = 0; r < field.shape(i).rows; ++r) {
            const float* row = field.row(i, r);
            ASSERT_NE(row, nullptr) << field.lastProblem();
            for (std::int64_t col = 0; col < field.shape(i).columns; ++col)
                for (int v = 0; v < kNodeValues; ++v) {
                    const float d = row[col * kNodeValues + v];
                    ASSERT_FALSE(std::isnan(d)) << i << " " << r << " " << col;
                    float expected = 0;
                    for (const Change& ch : kChanges)
                        if (ch.subGrid == i && ch.row == r && ch.column == col && ch.value == v)
                            expected = ch.by;
                    changes += expected != 0 ? 1 : 0;
                    EXPECT_NEAR(d, expected, 1e-6) << i << " " << r << " " << col << " " << v;
                }
        }
    EXPECT_EQ(changes, 3);
    // Against the cut: values where both have the node, none elsewhere; as many as compare
    // counts in common.
    CDifferenceField cutField(a.header(), c.header());
    const auto json = compareJson(kSample, cut, 0);
    for (int i = 0; i < a.header().NUM_FILE; ++i) {
        std::int64_t valued = 0;
        for (std::int64_t r = 0; r < cutField.shape(i).rows; ++r) {
            const float* row = cutField.row(i, r);
            ASSERT_NE(row, nullptr);
            for (std::int64_t col = 0; col < cutField.shape(i).columns; ++col)
                valued += std::isnan(row[col * kNodeValues]) ? 0 : 1;
        }
        EXPECT_EQ(valued, json["subGrids"][i]["commonNodes"].get<std::int64_t>()) << i;
    }
}

TEST(CompareCli, DrawsTheDifferenceFieldWithItsScale) {
    const std::filesystem::path changed = changedSample();
    const std::string svg = (folder() / "difference.svg").string();
    struct Case {
        const char* shade; // nullptr: the default
        std::vector<std::string> texts;
    };
    // The latitude shift changes by +0.5 at one node: a scale from -0.5 to 0.5; the shift's
    // size changes most where TOP02's longitude shift moved by a second.
    const std::vector<Case> cases = {
        {"lat", {"B - A: latitude shift, seconds (+ north)", ">0.5000<", ">-0.5000<", "not in B"}},
        {"lon", {"B - A: longitude shift, seconds (+ west)", ">1.0000<", ">-1.0000<"}},
        {nullptr, {"of the shift, metres", ">0.0000<"}},
        {"accuracy", {"of the accuracies, metres"}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(svg);
        std::vector<std::string> args = {"compare", kSample, changed.string(), "--svg", svg};
        if (c.shade != nullptr) {
            args.push_back("--shade");
            args.push_back(c.shade);
        }
        const CliRun run = runCli(args);
        EXPECT_EQ(run.status, 1) << run.err; // the grids differ: the picture changes nothing
        EXPECT_NE(run.out.find("3 values differ"), std::string::npos) << run.out;
        const std::string document = bytesOf(svg);
        std::size_t images = 0;
        for (std::size_t at = document.find("<image"); at != std::string::npos;
             at = document.find("<image", at + 1))
            ++images;
        EXPECT_EQ(images, 4u) << (c.shade ? c.shade : "default");
        for (const std::string& text : c.texts)
            EXPECT_NE(document.find(text), std::string::npos) << text;
    }
    // On the standard output the picture is the one document.
    const CliRun out = runCli({"compare", kSample, kSample, "--svg", "-"});
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out.rfind("<?xml", 0), 0u);
    EXPECT_EQ(out.out.find("Sub-grid"), std::string::npos);
    // The magnitude of a field that is zero everywhere.
    EXPECT_NE(out.out.find(">0.0000<"), std::string::npos);
}

// GDAL reads both releases of the Swiss grid itself: its values' differences at random nodes
// are the field's.
TEST(CompareCli, TheDifferenceFieldIsWhatGdalReads) {
    const std::string a = "/usr/share/proj/CHENYX06.gsb", b = "/usr/share/proj/CHENYX06a.gsb";
    if (!std::filesystem::exists(a) || !std::filesystem::exists(b) ||
        std::system("command -v gdallocationinfo > /dev/null") != 0)
        GTEST_SKIP() << "proj-data or gdal-bin is missing";
    CGridFile ga, gb;
    ASSERT_EQ(openGrid(a, "gsb", ga), 0);
    ASSERT_EQ(openGrid(b, "gsb", gb), 0);
    CDifferenceField field(ga.header(), gb.header());
    const SubGridShape shape = field.shape(0);
    std::mt19937_64 random(20261221u);
    std::vector<std::pair<std::int64_t, std::int64_t>> nodes = {{0, 0},
                                                                {shape.rows - 1, shape.columns - 1}};
    // Where the two releases differ most (compare finds it there) and at random.
    nodes.push_back({17, 232});
    nodes.push_back({299, 361});
    while (nodes.size() < 300)
        nodes.push_back({std::uniform_int_distribution<std::int64_t>(0, shape.rows - 1)(random),
                         std::uniform_int_distribution<std::int64_t>(0, shape.columns - 1)(random)});
    // GDAL's pixels run from the north-west corner.
    const std::string pixels = (folder() / "gdal-pixels.txt").string();
    {
        std::ofstream out(pixels);
        for (const auto& [r, c] : nodes)
            out << shape.columns - 1 - c << " " << shape.rows - 1 - r << "\n";
    }
    const auto values = [&](const std::string& grid) {
        std::istringstream in(commandOutput("gdallocationinfo -valonly " + grid + " < " + pixels));
        std::vector<double> v;
        for (double x; in >> x;)
            v.push_back(x);
        return v;
    };
    const std::vector<double> va = values(a), vb = values(b);
    ASSERT_EQ(va.size(), nodes.size() * kNodeValues);
    ASSERT_EQ(vb.size(), va.size());
    int differing = 0;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const float* row = field.row(0, nodes[k].first);
        ASSERT_NE(row, nullptr) << field.lastProblem();
        for (int v = 0; v < kNodeValues; ++v) {
            const double gdal = vb[k * kNodeValues + v] - va[k * kNodeValues + v];
            const double ours = row[nodes[k].second * kNodeValues + v];
            differing += gdal != 0 ? 1 : 0;
            EXPECT_NEAR(ours, gdal, 1e-8) << "node " << nodes[k].first << "," << nodes[k].second
                                          << " value " << v;
        }
    }
    EXPECT_GT(differing, 2); // the releases do differ at the nodes drawn
}

TEST(CompareCli, RefusesWhatItCannotCompare) {
    EXPECT_EQ(runCli({"compare", kSample}).status, 64);
    EXPECT_EQ(runCli({"compare", kSample, kSample, "--tolerance", "-1"}).status, 64);
    EXPECT_EQ(runCli({"compare", kSample, kSample, "--tolerance", "x"}).status, 64);
    const std::string svg = (folder() / "refused.svg").string();
    EXPECT_EQ(runCli({"compare", kSample, kSample, "--shade", "lat"}).status, 64);
    EXPECT_EQ(runCli({"compare", kSample, kSample, "--svg", svg, "--shade", "height"}).status, 64);
    EXPECT_EQ(runCli({"compare", kSample, kSample, "--svg", "-", "--json"}).status, 64);
    EXPECT_EQ(runCli({"compare", kSample, kSample, "-q", "--json"}).status, 64);
    EXPECT_EQ(runCli({"compare", kSample, kSample, "-q", "--svg", "-"}).status, 64);
    // Never drawn over either grid.
    const std::string copy = (folder() / "copy.gsb").string();
    writeFile(copy, bytesOf(kSample));
    EXPECT_EQ(runCli({"compare", kSample, copy, "--svg", copy}).status, 64);
    EXPECT_EQ(bytesOf(copy), bytesOf(kSample));
    const CliRun missing = runCli({"compare", kSample, "/nonexistent/b.gsb"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("/nonexistent/b.gsb"), std::string::npos) << missing.err;
}
} // namespace
