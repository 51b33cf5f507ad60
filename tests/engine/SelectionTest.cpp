#include "GridBuilder.h"
#include "GridEngine.h"
#include "SelectedEntries.h"

#include <gtest/gtest.h>

namespace {
// One top-level sub-grid: 40S..20S, 160E..140E, 5-minute nodes.
const SubGridSpec kTop{"TOP", "NONE", 40, 20, 160, 140, 300, 300};

struct Limits {
    double east, west, south, north; // degrees, magnitudes
};

// Runs the selection and returns the kept entries' indices.
std::vector<int> select(GridBuilder& parent, NewGrid& out, Limits l) {
    return selectedEntries(parent, out, l.east, l.west, l.south, l.north);
}

void expectLimits(const SubGridInfo& g, double s, double n, double e, double w) {
    EXPECT_DOUBLE_EQ(g.S_LAT, s);
    EXPECT_DOUBLE_EQ(g.N_LAT, n);
    EXPECT_DOUBLE_EQ(g.E_LONG, e);
    EXPECT_DOUBLE_EQ(g.W_LONG, w);
}

TEST(Selection, LimitsInsideOneSubGridAreSnappedOutwardOntoItsNodes) {
    GridBuilder parent({kTop});
    NewGrid out(parent.info());
    auto kept = select(parent, out, {155.01, 150.02, 30.02, 25.01});
    ASSERT_EQ(kept, std::vector<int>{0});
    expectLimits(out.sub(0), -108300, -90000, -558300, -540000);
    EXPECT_DOUBLE_EQ(out.sub(0).LAT_INC, 300);
    EXPECT_STREQ(out.sub(0).PARENT, "NONE    ");
}

TEST(Selection, EnclosedSubGridKeepsItsOwnLimits) {
    GridBuilder parent({kTop});
    NewGrid out(parent.info());
    ASSERT_EQ(select(parent, out, {170, 130, 50, 10}), std::vector<int>{0});
    const SubGridInfo& g = parent.sub(0);
    expectLimits(out.sub(0), g.S_LAT, g.N_LAT, g.E_LONG, g.W_LONG);
}

TEST(Selection, OnlyTheEdgesInsideTheLimitsAreReplaced) {
    GridBuilder parent({kTop});
    NewGrid out(parent.info());
    ASSERT_EQ(select(parent, out, {170, 150, 30, 10}), std::vector<int>{0});
    expectLimits(out.sub(0), -108000, parent.sub(0).N_LAT, parent.sub(0).E_LONG, -540000);
}

TEST(Selection, GivenSignsAreIgnored) {
    GridBuilder parent({kTop});
    NewGrid positive(parent.info()), negative(parent.info());
    select(parent, positive, {155.01, 150.02, 30.02, 25.01});
    select(parent, negative, {-155.01, -150.02, -30.02, -25.01});
    EXPECT_EQ(0, std::memcmp(&positive.sub(0), &negative.sub(0), sizeof(SubGridInfo)));
}

TEST(Selection, MeetingOnlyAlongAnEdgeDropsTheSubGrid) {
    // A hair outside, within the 1e-5 second tolerance; from inside, snapping would first
    // move the limit onto the next node line and the sub-grid would overlap by one interval.
    const double tiny = 5e-6 / 3600;
    struct Case {
        const char* name;
        Limits limits;
    };
    const Case cases[] = {
        {"east limit on W_LONG", {140 - tiny, 130, 30, 25}},
        {"west limit on E_LONG", {170, 160 + tiny, 30, 25}},
        {"south limit on N_LAT", {155, 150, 20 - tiny, 10}},
        {"north limit on S_LAT", {155, 150, 50, 40 + tiny}},
    };
    for (const Case& c : cases) {
        GridBuilder parent({kTop});
        NewGrid out(parent.info());
        EXPECT_TRUE(select(parent, out, c.limits).empty()) << c.name;
        EXPECT_EQ(out.info().NUM_FILE, 0) << c.name;
        EXPECT_STREQ(out.sub(0).SUB_NAME, "NULL    ") << c.name;
        EXPECT_STREQ(out.sub(0).PARENT, "        ") << c.name;
    }
}

TEST(Selection, LimitsMeetingNothingDropEverything) {
    GridBuilder parent({kTop, {"OTHER", "NONE", 10, 5, 120, 110, 60, 60}});
    NewGrid out(parent.info());
    EXPECT_TRUE(select(parent, out, {100, 90, 60, 50}).empty());
    EXPECT_EQ(out.info().NUM_FILE, 0);
}

TEST(Selection, SnapsOntoA300SecondLatticeOnlyWhenOffALine) {
    GridBuilder parent({kTop});
    CGridEngine engine;
    const double line = parent.sub(0).N_LAT - 3 * 300; // a node line inside the sub-grid
    double e = -560000, w = -545000, s = -120000;
    double n = line - 100;
    engine.SnapLimits(e, w, s, n, &parent.info(), 0);
    EXPECT_DOUBLE_EQ(n, line);
    n = line;
    engine.SnapLimits(e, w, s, n, &parent.info(), 0);
    EXPECT_DOUBLE_EQ(n, line);
}

TEST(Selection, OrphanSubGridIsSnappedOnItsOwnLattice) {
    // Its PARENT names no entry; its lattice is offset by 30 s from the top-level one.
    GridBuilder parent({kTop, {"ORPHAN", "MISSING", 35, 25, 155, 145, 60, 60}});
    parent.sub(1).S_LAT += 30;
    parent.sub(1).N_LAT += 30;
    CGridEngine engine;
    double e = parent.sub(1).E_LONG + 10, w = parent.sub(1).W_LONG - 10;
    double s = parent.sub(1).S_LAT + 100, n = parent.sub(1).N_LAT - 100;
    engine.SnapLimits(e, w, s, n, &parent.info(), 1);
    EXPECT_DOUBLE_EQ(s, parent.sub(1).S_LAT + 60);
    EXPECT_DOUBLE_EQ(n, parent.sub(1).N_LAT - 60);
}

// A child whose edges lie on its parent's nodes, and a grandchild inside it.
GridBuilder threeLevels() {
    return GridBuilder({kTop,
                        {"CHILD", "TOP", 35, 25, 155, 145, 60, 60},
                        {"GRAND", "CHILD", 32, 28, 152, 148, 15, 15}});
}

TEST(Selection, ChildCoveringTheSameAreaReplacesItsParent) {
    GridBuilder parent({kTop, {"CHILD", "TOP", 35, 25, 155, 145, 60, 60}});
    NewGrid out(parent.info());
    ASSERT_EQ(select(parent, out, {154.01, 146.02, 34.02, 26.01}), std::vector<int>{1});
    EXPECT_STREQ(out.sub(1).PARENT, "NONE    ");
    EXPECT_STREQ(out.sub(0).SUB_NAME, "NULL    ");
    // Snapped on the top-level 300 s lattice, not the child's 60 s one.
    expectLimits(out.sub(1), -34.0833333333333333 * 3600, -26 * 3600, -154.0833333333333333 * 3600,
                 -146 * 3600);
}

TEST(Selection, PromotionCascadesThroughThreeLevels) {
    GridBuilder parent = threeLevels();
    NewGrid out(parent.info());
    ASSERT_EQ(select(parent, out, {151.01, 149.02, 31.02, 29.01}), std::vector<int>{2});
    EXPECT_STREQ(out.sub(2).PARENT, "NONE    ");
    EXPECT_EQ(out.info().NUM_FILE, 1);
}

TEST(Selection, LimitsBeyondTheGrandchildKeepChildAsTopAndGrandchildBelowIt) {
    GridBuilder parent = threeLevels();
    NewGrid out(parent.info());
    ASSERT_EQ(select(parent, out, {153.5, 146.5, 33.5, 26.5}), (std::vector<int>{1, 2}));
    EXPECT_STREQ(out.sub(1).PARENT, "NONE    ");
    EXPECT_STREQ(out.sub(2).PARENT, "CHILD   ");
    expectLimits(out.sub(1), -33.5 * 3600, -26.5 * 3600, -153.5 * 3600, -146.5 * 3600);
    const SubGridInfo& g = parent.sub(2);
    expectLimits(out.sub(2), g.S_LAT, g.N_LAT, g.E_LONG, g.W_LONG);
}

TEST(Selection, CopiesTheOverviewAndStampsTheRelease) {
    GridBuilder parent({kTop});
    NewGrid out(parent.info());
    select(parent, out, {155, 150, 30, 25});
    char stamp[100];
    CGridEngine::FormatTime(stamp, "%m%y");
    EXPECT_EQ(std::string(out.info().VERSION), std::string("NTv2") + stamp);
    EXPECT_STREQ(out.info().SYSTEM_F, "AGD66   ");
    EXPECT_STREQ(out.info().GS_TYPE, "SECONDS ");
    EXPECT_DOUBLE_EQ(out.info().MINOR_T, parent.info().MINOR_T);
    EXPECT_EQ(out.info().NUM_OREC, 11);
}
} // namespace

// Equal north and south limits on a node line (a location with radius 0, say) cut a window
// of no height: one row whose south and north are the same, which no reader takes for a grid.
// Found by fuzz_extraction as a sliver between an edge and a node line a rounding apart.
TEST(Selection, WindowWithoutHeightOrWidthIsDropped) {
    GridBuilder parent({kTop});
    NewGrid flat(parent.info()), thin(parent.info()), point(parent.info());
    EXPECT_TRUE(select(parent, flat, {155, 150, 30, 30}).empty());
    EXPECT_TRUE(select(parent, thin, {150, 150, 30, 25}).empty());
    EXPECT_TRUE(select(parent, point, {150, 150, 30, 30}).empty());
    // A window of one interval is a grid of two rows.
    NewGrid one(parent.info());
    ASSERT_EQ(select(parent, one, {155, 150, 30, 29.95}), std::vector<int>{0});
    EXPECT_DOUBLE_EQ(one.sub(0).N_LAT - one.sub(0).S_LAT, 300);
}
