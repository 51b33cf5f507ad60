// A child whose nodes miss its parent's lattice can be left with less than one interval once
// it is brought back inside its clipped parent: the cut drops it, and the plan (dry run,
// preview) and the run's log each say which child went and why, in one line.
#include "ExtractPlan.h"
#include "Geodesy.h"
#include "GridBuilder.h"
#include "GridEngine.h"
#include "GridValidator.h"
#include "PlanText.h"
#include "ScratchStream.h"
#include "TestFiles.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kDropLine =
    "sub-grid CHILD dropped: less than one node interval of it lies inside its parent TOP as cut";

// TOP: 27S..28S, 152E..153E every 300". CHILD every 100", its south edge 880" inside TOP's
// (20" north of a TOP node line), its other edges off TOP's lattice too.
GridBuilder offLatticeTree() {
    GridBuilder grid({{"TOP", "NONE", 28, 27, 153, 152, 300, 300},
                      {"CHILD", "TOP", 28, 27, 153, 152, 100, 100}});
    grid.inset(1, 880, 620, 650, 650); // 22 x 24 nodes
    return grid;
}

// 27 48' S to 27 45' 09" S: TOP is cut to 27 50' .. 27 45', which holds only the child's
// southern 20" (its first interval reaches 80" past TOP's new north edge).
constexpr double kEast = 152.7, kWest = 152.3, kSouth = 27.8, kNorth = 27.7525;

void writeTable(const fs::path& path, GridBuilder& grid) {
    std::FILE* f = std::fopen(utf8Text(path).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(CGridEngine::WriteBinaryOverview(f, &grid.info()));
    for (int i = 0; i < grid.info().NUM_FILE; ++i) {
        ASSERT_TRUE(CGridEngine::WriteBinarySubGridHeader(f, &grid.info(), i));
        for (int k = 0; k < grid.sub(i).GS_COUNT; ++k)
            ASSERT_TRUE(CGridEngine::WriteBinaryShift(f, 0.f, 0.f, 0.f, 0.f));
    }
    ASSERT_TRUE(CGridEngine::WriteBinaryEnd(f));
    ASSERT_EQ(std::fclose(f), 0);
}

std::string streamText(std::FILE* f) {
    std::string text;
    std::rewind(f);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        text.append(buffer, n);
    return text;
}

TEST(DroppedChild, PlanSaysWhichChildAndWhy) {
    GridBuilder grid = offLatticeTree();
    ExtractPlan plan;
    ASSERT_EQ(planExtraction(&grid.info(), kEast, kWest, kSouth, kNorth, kTypeBinary, plan), 0);
    ASSERT_EQ(plan.entries.size(), 1u);
    EXPECT_EQ(plan.entries[0].name(), "TOP");
    EXPECT_EQ(plan.fates[1], SubGridFate::Dropped);
    ASSERT_EQ(plan.droppedChildren.size(), 1u);
    const DroppedChild& d = plan.droppedChildren[0];
    EXPECT_EQ(d.index, 1);
    EXPECT_EQ(d.parent, 0);
    EXPECT_EQ(d.name, "CHILD");
    EXPECT_EQ(d.parentName, "TOP");
    EXPECT_EQ(d.text, kDropLine);
    const std::vector<std::string> lines = planLines(plan, false);
    ASSERT_EQ(lines.size(), 4u); // title, TOP, the drop, the size
    EXPECT_EQ(lines[2], kDropLine);

    // A window that leaves the child a whole interval keeps it and says nothing.
    ASSERT_EQ(planExtraction(&grid.info(), kEast, kWest, kSouth, 27.7, kTypeBinary, plan), 0);
    EXPECT_EQ(plan.entries.size(), 2u);
    EXPECT_TRUE(plan.droppedChildren.empty());
}

TEST(DroppedChild, LogSaysItAndTheCutIsSound) {
    GridBuilder grid = offLatticeTree();
    const fs::path folder = scratchFolder("DroppedChild");
    writeTable(folder / "in.gsb", grid);
    GridFileInfo parent{};
    int read = -1;
    ReadGridFileHeader(utf8Text(folder / "in.gsb").c_str(), "gsb", &parent, &read);
    ASSERT_LE(read, 0);
    ValidationReport input;
    ASSERT_EQ(validateGrid(utf8Text(folder / "in.gsb"), input), 0);

    GridFileInfo newGrid{};
    std::snprintf(newGrid.szFileName, kFileNameSize, "%s", utf8Text(folder / "out.gsb").c_str());
    std::snprintf(newGrid.szFileType, kFileTypeSize, "gsb");
    std::FILE* log = scratchStream();
    ASSERT_NE(log, nullptr);
    CGridEngine engine;
    int result = -1;
    engine.Extract(kEast, kWest, kSouth, kNorth, &parent, &newGrid, log, &result);
    FreeGridFileHeader(&parent);
    const std::string text = streamText(log);
    std::fclose(log);
    ASSERT_EQ(result, 0);
    EXPECT_NE(text.find(std::string("\r\n    ") + kDropLine + "\r\n\r\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("SUB_NAME:     CHILD"), std::string::npos) << text;

    // The cut holds TOP alone and has no finding its input did not have.
    ValidationReport cut;
    ASSERT_EQ(validateGrid(utf8Text(folder / "out.gsb"), cut), 0);
    EXPECT_EQ(cut.subGrids.size(), 1u);
    EXPECT_LE(cut.errors(), input.errors());
}

} // namespace
