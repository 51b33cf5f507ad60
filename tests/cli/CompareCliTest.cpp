// tessel-cli compare on grids whose differences are known: a cut, an ASCII round trip, a
// copy in the other byte order, and a copy with values changed at known nodes.
#include "CliRunner.h"

#include "ByteOrder.h"
#include "GridFileInfo.h"
#include "PointQuery.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {
const std::string kSample = TESSEL_SAMPLE_GRID;

std::filesystem::path folder() {
    const std::filesystem::path f = std::filesystem::path(TESSEL_TEST_TMP) / "values-compare";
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

TEST(CompareCli, FindsEachChangeAtItsNode) {
    CPointQuery sample(kSample);
    ASSERT_EQ(sample.code(), 0);
    std::string bytes = bytesOf(kSample);
    struct Change {
        int subGrid;
        std::int64_t row, column;
        int value;
        float by;
        const char* name;
        const char* json;
    };
    // TOP01 and FINE01 have 13 columns; columns count from the east.
    const Change changes[] = {{0, 3, 4, 0, 0.5f, "TOP01", "latitudeShift"},
                              {2, 7, 2, 3, 0.25f, "FINE01", "longitudeAccuracy"},
                              {3, 6, 12, 1, -1.0f, "TOP02", "longitudeShift"}};
    for (const Change& c : changes) {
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
    const auto json = compareJson(kSample, changed.string(), 1);
    EXPECT_EQ(json["valuesBeyondTolerance"], 3);
    EXPECT_EQ(json["agree"], false);
    for (const Change& c : changes) {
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
}

TEST(CompareCli, RefusesWhatItCannotCompare) {
    EXPECT_EQ(runCli({"compare", kSample}).status, 64);
    EXPECT_EQ(runCli({"compare", kSample, kSample, "--tolerance", "-1"}).status, 64);
    EXPECT_EQ(runCli({"compare", kSample, kSample, "--tolerance", "x"}).status, 64);
    const CliRun missing = runCli({"compare", kSample, "/nonexistent/b.gsb"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("/nonexistent/b.gsb"), std::string::npos) << missing.err;
}
} // namespace
