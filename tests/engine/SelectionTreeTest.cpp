// The selection's walks over the sub-grid tree: each entry's snapping reference found once for
// the whole table (deep chains, circles, names used twice), and cuts that never hold a child
// without its parent.
#include "GridBuilder.h"
#include "GridEngine.h"
#include "SelectedEntries.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {
const SubGridSpec kTop = {"TOP", "NONE", 35, 25, 155, 145, 60, 60};

// The reference as the table's first reading of it walks: up the PARENT names, each to the
// first entry of that name, at most as many steps as entries.
int walkedReference(const GridFileInfo& grid, int index) {
    int ref = index;
    for (int step = 0; step < grid.NUM_FILE && !sameName(grid.pSubGrids[ref].PARENT, "NONE    ");
         ++step) {
        int found = -1;
        for (int j = 0; j < grid.NUM_FILE && found < 0; ++j)
            if (std::memcmp(grid.pSubGrids[j].SUB_NAME, grid.pSubGrids[ref].PARENT, 9) == 0)
                found = j;
        if (found < 0)
            break;
        ref = found;
    }
    return ref;
}

TEST(SelectionTree, EveryEntryIsSnappedOnTheReferenceTheWalkFinds) {
    // Random tables of chains, circles, self-parents, names used twice and missing parents.
    // Each entry has an interval of its own, so a north limit just north of the common origin
    // snaps onto the interval of whichever reference it was given.
    std::mt19937 random(11);
    for (int table = 0; table < 40; ++table) {
        const int count = 1 + static_cast<int>(random() % 30);
        std::vector<SubGridSpec> specs;
        for (int i = 0; i < count; ++i) {
            std::string name = "G" + std::to_string(random() % (count + 2));
            const unsigned kind = random() % 4;
            std::string parent = kind == 0 ? "NONE" : "G" + std::to_string(random() % (count + 3));
            specs.push_back({name, parent, 35, 25, 155, 145, 100.0 + i, 60});
        }
        GridBuilder grid(specs);
        CGridEngine engine;
        for (int i = 0; i < count; ++i) {
            double e = grid.sub(i).E_LONG, w = grid.sub(i).W_LONG;
            double s = grid.sub(i).S_LAT, n = grid.sub(i).S_LAT + 1.0;
            engine.SnapLimits(e, w, s, n, &grid.info(), i);
            const int ref = walkedReference(grid.info(), i);
            EXPECT_DOUBLE_EQ(n, grid.sub(i).S_LAT + grid.sub(ref).LAT_INC)
                << "table " << table << " entry " << i;
        }
    }
}

TEST(SelectionTree, ChildWhoseParentHasNoAreaInTheCutBecomesTopLevel) {
    // The child's nodes lie 30 s off the top-level lattice; equal north and south limits on a
    // top-level node line leave the top-level sub-grid no height, the child one interval.
    GridBuilder parent({kTop, {"CHILD", "TOP", 32, 28, 152, 148, 15, 15}});
    parent.sub(1).S_LAT += 30 + 7.5;
    parent.sub(1).N_LAT += 30 + 7.5;
    NewGrid out(parent.info());
    const double line = 30.0; // 30S, a top-level node line inside the child
    ASSERT_EQ(selectedEntries(parent, out, 151.0, 149.0, line, line), std::vector<int>{1});
    EXPECT_STREQ(out.sub(1).PARENT, "NONE    ") << "the cut's only sub-grid names a parent";
}

TEST(SelectionTree, SiblingOfAPromotedChildMovesUnderIt) {
    // SAME covers the window exactly as TOP does and replaces it; INNER, TOP's other child,
    // then belongs under SAME, not under a parent the cut lacks.
    GridBuilder parent({kTop,
                        {"SAME", "TOP", 35, 25, 155, 145, 30, 30},
                        {"INNER", "TOP", 31, 29, 151, 149, 15, 15}});
    NewGrid out(parent.info());
    ASSERT_EQ(selectedEntries(parent, out, 154.0, 146.0, 34.0, 26.0), (std::vector<int>{1, 2}));
    EXPECT_STREQ(out.sub(1).PARENT, "NONE    ");
    EXPECT_STREQ(out.sub(2).PARENT, "SAME    ");
}

TEST(SelectionTree, InputOrphanAndCircleGetATopLevelSubGrid) {
    GridBuilder orphan({{"LOST", "MISSING", 35, 25, 155, 145, 60, 60}});
    NewGrid cut(orphan.info());
    ASSERT_EQ(selectedEntries(orphan, cut, 154.0, 146.0, 34.0, 26.0), std::vector<int>{0});
    EXPECT_STREQ(cut.sub(0).PARENT, "NONE    ");

    GridBuilder circle(
        {{"A", "B", 35, 25, 155, 145, 60, 60}, {"B", "A", 33, 27, 153, 147, 30, 30}});
    NewGrid ring(circle.info());
    ASSERT_EQ(selectedEntries(circle, ring, 154.0, 146.0, 34.0, 26.0), (std::vector<int>{0, 1}));
    EXPECT_STREQ(ring.sub(0).PARENT, "NONE    ");
    EXPECT_STREQ(ring.sub(1).PARENT, "A       ");
}

TEST(SelectionTree, DeepChainPromotesDownToItsLast) {
    // A chain of equal sub-grids, each the child of the one before: the cut keeps the last
    // alone, as top level, however deep the chain.
    std::vector<SubGridSpec> specs = {kTop};
    for (int level = 1; level < 2000; ++level)
        specs.push_back({"L" + std::to_string(level),
                         level == 1 ? "TOP" : "L" + std::to_string(level - 1), 35, 25, 155, 145, 60,
                         60});
    GridBuilder parent(specs);
    NewGrid out(parent.info());
    ASSERT_EQ(selectedEntries(parent, out, 154.0, 146.0, 34.0, 26.0), std::vector<int>{1999});
    EXPECT_STREQ(out.sub(1999).PARENT, "NONE    ");
}
} // namespace
