// Every cut of a tree keeps its children inside their parents, whatever the lattices, and puts
// each edge exactly on its node: checked over a sweep of windows on the fixture trees.
#include "GridBuilder.h"
#include "Selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr double kTolerance = 1e-5; // seconds, the selection's own

// The misaligned tree: a child whose edges lie 650" inside its parent, off the parent's 300"
// lattice, with nodes every 100".
GridBuilder misaligned() {
    GridBuilder grid({{"TOP", "NONE", 28, 27, 153, 152, 300, 300},
                      {"CHILD", "TOP", 28, 27, 153, 152, 100, 100}});
    grid.inset(1, 650, 650, 650, 650); // 24 x 24 nodes
    return grid;
}

// The sample's nesting: three levels on one lattice, and a second top-level sub-grid.
GridBuilder nested() {
    return GridBuilder({{"TOP01", "NONE", 36, 30, 156, 150, 1800, 1800},
                        {"MID01", "TOP01", 34, 32, 154, 152, 600, 600},
                        {"FINE01", "MID01", 33.5, 32.5, 153.5, 152.5, 300, 300},
                        {"TOP02", "NONE", 30, 27, 156, 150, 1800, 1800}});
}

// What the cut of parent by limits (degrees south / east) holds, one problem a line.
std::vector<std::string> structuralFaults(GridFileInfo& parent, double south, double north,
                                          double east, double west) {
    std::vector<SubGridInfo> table(static_cast<std::size_t>(parent.NUM_FILE));
    GridFileInfo cut{};
    cut.pSubGrids = table.data();
    selectNewGrid(parent, secondsOf(-east, -west, -south, -north), 0, cut);
    std::unordered_map<std::string, const SubGridInfo*> kept;
    for (const SubGridInfo& g : table)
        if (trimmedName(g.SUB_NAME) != "NULL")
            kept.emplace(trimmedName(g.SUB_NAME), &g);
    std::vector<std::string> faults;
    for (const auto& [name, g] : kept) {
        const std::string up = trimmedName(g->PARENT);
        if (up == "NONE")
            continue;
        auto p = kept.find(up);
        if (p == kept.end()) {
            faults.push_back(name + " names a parent the cut does not hold");
            continue;
        }
        const SubGridInfo& q = *p->second;
        if (g->N_LAT > q.N_LAT + kTolerance || g->S_LAT < q.S_LAT - kTolerance ||
            g->W_LONG > q.W_LONG + kTolerance || g->E_LONG < q.E_LONG - kTolerance)
            faults.push_back(name + " reaches outside " + up);
    }
    return faults;
}

struct Tree {
    const char* name;
    GridBuilder (*make)();
    double south, north, east, west; // its extent, degrees south / east
    double step;                     // between window edges, degrees, off every lattice
};

class CutStructure : public testing::TestWithParam<Tree> {};

// Windows on a 1' grid of edges across and around the tree: no cut adds a structural fault.
TEST_P(CutStructure, NoCutPutsAChildOutsideItsParent) {
    const Tree& t = GetParam();
    GridBuilder grid = t.make();
    const double step = t.step;
    int cuts = 0;
    for (double s = t.south + 0.05; s > t.north; s -= step * 3)
        for (double n = s - step; n > t.north - 0.05; n -= step * 2)
            for (double e = t.east + 0.05; e > t.west; e -= step * 3)
                for (double w = e - step; w > t.west - 0.05; w -= step * 2) {
                    ++cuts;
                    for (const std::string& f : structuralFaults(grid.info(), s, n, e, w))
                        ADD_FAILURE() << t.name << " cut " << n << "S " << s << "S " << e
                                      << "E " << w << "E: " << f;
                }
    EXPECT_GT(cuts, 100);
}

INSTANTIATE_TEST_SUITE_P(Trees, CutStructure,
                         testing::Values(Tree{"misaligned", misaligned, 28, 27, 153, 152, 2.3 / 60},
                                         Tree{"nested", nested, 36, 27, 156, 150, 7.0 / 60}),
                         [](const testing::TestParamInfo<Tree>& info) {
                             return std::string(info.param.name);
                         });

// The cut of the report: 27 20' to 27 35' 30" S, 152 35' 30" to 152 31' 40" E. The child
// stays inside TOP's new limits, on its own nodes.
TEST(CutStructure, MisalignedChildStaysInsideItsClippedParent) {
    GridBuilder grid = misaligned();
    EXPECT_TRUE(structuralFaults(grid.info(), 27.0 + 35.5 / 60, 27.0 + 20.0 / 60,
                                 152.0 + 35.5 / 60, 152.0 + 31.0 / 60 + 40.0 / 3600)
                    .empty());
}

// A limit typed in packed degrees is a few ulps off its seconds; the edge snapped from it lies
// exactly on its node: 6 W is -21600 to the bit, 1 12' E -4320.
TEST(CutStructure, EdgesExactlyOnTheirNodes) {
    // 44N to 48N, 10E to 6W, every 6'.
    GridBuilder grid({{"FR", "NONE", -44, -48, 10, -6, 360, 360}});
    std::vector<SubGridInfo> table(1);
    GridFileInfo cut{};
    cut.pSubGrids = table.data();
    const double west = 5.0 + 59.0 / 60 + 58.0 / 3600;  // 5 59' 58" W, off by ulps in seconds
    const double east = 1.0 + 9.0 / 60 + 54.0 / 3600;   // 1 09' 54" E
    ASSERT_NE(east * 3600.0, 4194.0); // the ulps this is about
    selectNewGrid(grid.info(), secondsOf(-east, west, 45.0, 47.0), 0, cut);
    ASSERT_EQ(cut.NUM_FILE, 1);
    EXPECT_EQ(table[0].W_LONG, 21600.0);
    EXPECT_EQ(table[0].E_LONG, -4320.0);
}

} // namespace
