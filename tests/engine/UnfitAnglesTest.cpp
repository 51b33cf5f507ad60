// A RADIANS grid whose east edge lies off its node lines by nearly the reader's tolerance (it
// grows with the unit): read, it is a grid; written in SECONDS, or printed to six decimals of
// a radian, the same edge misses its node lines and the new file would not read back. Such a
// run is refused with 20 and no file, and the plan says so too; every run that succeeds
// leaves a file the reader takes.
#include "ExtractPlan.h"
#include "ScratchStream.h"
#include "FixtureGrids.h"
#include "Geodesy.h"
#include "GridEngine.h"
#include "TestFiles.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
namespace fs = std::filesystem;

struct UnfitCase {
    const char* name;
    double offsetSeconds; // added to TOP01's E_LONG
    const char* output;   // new file name: its extension is the encoding
    bool secondsHeader;
    int expected;
};

const UnfitCase kCases[] = {
    // Six decimals of a radian move TOP01's far nodes by 0.8" (24 m): refused as well.
    {"near_lattice_to_ascii", 1.0, "new.asc", false, kAnglesUnfit},
    {"near_lattice_to_binary_seconds", 1.0, "new.gsb", true, kAnglesUnfit},
    {"near_tolerance_to_ascii", 2.0, "new.asc", false, kAnglesUnfit},
    {"near_tolerance_to_ascii_seconds", 2.0, "new.asc", true, kAnglesUnfit},
    {"near_tolerance_to_binary", 2.0, "new.gsb", false, kSuccess},
    {"near_tolerance_to_binary_seconds", 2.5, "new.gsb", true, kAnglesUnfit},
};

class UnfitAngles : public testing::TestWithParam<UnfitCase> {};

TEST_P(UnfitAngles, RefusedBeforeAnythingIsWrittenOrReadsBack) {
    const UnfitCase& c = GetParam();
    const fs::path folder = scratchFolder(std::string("unfit-angles-") + c.name);
    const fs::path input = folder / "rad.gsb";
    FixtureOptions options;
    options.gsType = "RADIANS";
    ASSERT_EQ(writeFixtureGrid(utf8Text(input), FixtureKind::Nested, options), kSuccess);
    {
        // TOP01's E_LONG record, in radians: move it by the case's offset.
        std::string bytes = fileBytes(input);
        const std::size_t at = bytes.find("E_LONG  ");
        ASSERT_NE(at, std::string::npos);
        double radians;
        std::memcpy(&radians, bytes.data() + at + 8, sizeof radians);
        radians += c.offsetSeconds / kSecondsPerRadian;
        std::memcpy(bytes.data() + at + 8, &radians, sizeof radians);
        std::FILE* out = std::fopen(utf8Text(input).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
        ASSERT_EQ(std::fclose(out), 0);
    }
    GridFileInfo parent{};
    int code = -1;
    ReadGridFileHeader(utf8Text(input).c_str(), "gsb", &parent, &code);
    ASSERT_EQ(code, kSuccess) << "the reader takes the moved edge";

    const fs::path output = folder / c.output;
    const std::string type = output.extension().string().substr(1);
    ExtractOptions extract;
    extract.wholeGrid = true;
    extract.secondsHeader = c.secondsHeader;
    ExtractPlan plan;
    planExtraction(&parent, 0, 0, 0, 0, CGridEngine::GridFileType(type.c_str()), plan, extract);
    EXPECT_EQ(plan.result, c.expected);

    GridFileInfo newGrid{};
    std::snprintf(newGrid.szFileName, sizeof newGrid.szFileName, "%s", utf8Text(output).c_str());
    std::snprintf(newGrid.szFileType, sizeof newGrid.szFileType, "%s", type.c_str());
    std::FILE* log = scratchStream();
    CGridEngine engine;
    engine.Extract(0, 0, 0, 0, &parent, &newGrid, log, &code, extract);
    std::fclose(log);
    EXPECT_EQ(code, c.expected);
    if (c.expected != kSuccess) {
        EXPECT_NE(engine.GetFailureDetail().find("TOP01"), std::string::npos)
            << engine.GetFailureDetail();
        EXPECT_FALSE(fs::exists(output)) << "no file for a refused run";
    } else {
        GridFileInfo reread{};
        int again = -1;
        ReadGridFileHeader(utf8Text(output).c_str(), type.c_str(), &reread, &again);
        EXPECT_EQ(again, kSuccess) << "what is written reads back";
        FreeGridFileHeader(&reread);
    }
    FreeGridFileHeader(&parent);
}

// A binary RADIANS or DEGREES grid written as ASCII: six decimals of the unit move the nodes
// (TOP01's 1800" interval is 0.008727 rad, 1800.073"; its last column lands 0.8" off). Refused
// with 20, the text naming the sub-grid and the distance; in SECONDS the same cut is written
// and its nodes are where the input has them.
struct MovedCase {
    const char* unit;
    const char* text;
};

class MovedNodes : public testing::TestWithParam<MovedCase> {};

TEST_P(MovedNodes, RefusedNamingTheSubGridAndTheDistance) {
    const MovedCase& c = GetParam();
    const fs::path folder = scratchFolder(std::string("moved-nodes-") + c.unit);
    FixtureOptions options;
    options.gsType = c.unit;
    ASSERT_EQ(writeFixtureGrid(utf8Text(folder / "in.gsb"), FixtureKind::Nested, options), 0);
    GridFileInfo parent{};
    int code = -1;
    ReadGridFileHeader(utf8Text(folder / "in.gsb").c_str(), "gsb", &parent, &code);
    ASSERT_EQ(code, kSuccess);
    ExtractOptions extract;
    extract.wholeGrid = true;
    ExtractPlan plan;
    planExtraction(&parent, 0, 0, 0, 0, kTypeAscii, plan, extract);
    EXPECT_EQ(plan.result, kAnglesUnfit);
    EXPECT_EQ(plan.reason, c.text);

    for (bool seconds : {false, true}) {
        const fs::path output = folder / (seconds ? "seconds.asc" : "new.asc");
        GridFileInfo newGrid{};
        std::snprintf(newGrid.szFileName, sizeof newGrid.szFileName, "%s",
                      utf8Text(output).c_str());
        std::snprintf(newGrid.szFileType, sizeof newGrid.szFileType, "asc");
        extract.secondsHeader = seconds;
        std::FILE* log = scratchStream();
        CGridEngine engine;
        engine.Extract(0, 0, 0, 0, &parent, &newGrid, log, &code, extract);
        std::fclose(log);
        if (!seconds) {
            EXPECT_EQ(code, kAnglesUnfit);
            EXPECT_EQ(engine.GetFailureDetail(), c.text);
            EXPECT_FALSE(fs::exists(output));
            continue;
        }
        ASSERT_EQ(code, kSuccess) << engine.GetFailureDetail();
        GridFileInfo reread{};
        ReadGridFileHeader(utf8Text(output).c_str(), "asc", &reread, &code);
        ASSERT_EQ(code, kSuccess);
        for (int i = 0; i < parent.NUM_FILE; ++i) {
            EXPECT_NEAR(reread.pSubGrids[i].S_LAT, parent.pSubGrids[i].S_LAT, 1e-6);
            EXPECT_NEAR(reread.pSubGrids[i].LAT_INC, parent.pSubGrids[i].LAT_INC, 1e-6);
            EXPECT_NEAR(reread.pSubGrids[i].LONG_INC, parent.pSubGrids[i].LONG_INC, 1e-6);
        }
        FreeGridFileHeader(&reread);
    }
    FreeGridFileHeader(&parent);
}

INSTANTIATE_TEST_SUITE_P(
    Units, MovedNodes,
    testing::Values(MovedCase{"RADIANS", "Six decimals of RADIANS would move the nodes of "
                                         "sub-grid TOP01 by up to 24.1 m (0.800\"): write its "
                                         "header in SECONDS (tessel-cli --seconds) or as "
                                         "binary.\n"},
                    MovedCase{"DEGREES", "Six decimals of DEGREES would move the nodes of "
                                         "sub-grid MID01 by up to 0.4 m (0.014\"): write its "
                                         "header in SECONDS (tessel-cli --seconds) or as "
                                         "binary.\n"}),
    [](const auto& info) { return std::string(info.param.unit); });

INSTANTIATE_TEST_SUITE_P(Table, UnfitAngles, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<UnfitCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
