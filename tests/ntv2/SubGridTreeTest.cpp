// The sub-grid tree: parents by first name, depths, the depth-first order, orphans and
// cycles placed as roots, and a chain of 100,000 built in one pass.
#include "SubGridTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
struct Entry {
    const char* name;
    const char* parent;
};

// Names are padded with blanks, or cut, to eight characters, so "TOP" is stored with five blanks
// behind it. The order of the entries is the file order that the expected results refer to.
std::vector<SubGridInfo> table(const std::vector<Entry>& entries) {
    std::vector<SubGridInfo> t(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::snprintf(t[i].SUB_NAME, kNameSize, "%-8.8s", entries[i].name);
        std::snprintf(t[i].PARENT, kNameSize, "%-8.8s", entries[i].parent);
    }
    return t;
}

// "NAME/depth" in the tree's order, with a mark for orphans (?) and cycle roots (@).
std::string shape(const std::vector<SubGridInfo>& t) {
    const SubGridTree tree = buildSubGridTree(t.data(), static_cast<int>(t.size()));
    std::string out;
    // The order holds indexes into the table, not names, and depth and place are looked up by that
    // same index. This keeps two sub-grids of equal name apart.
    for (int i : tree.order) {
        out += trimmedName(t[i].SUB_NAME) + "/" + std::to_string(tree.depth[i]);
        out += tree.place[i] == TreePlace::Orphan ? "?" : tree.place[i] == TreePlace::Cycle ? "@" : "";
        out += " ";
    }
    return out;
}

struct TreeCase {
    const char* what;
    std::vector<Entry> entries;
    const char* expected;
};

class SubGridTreeShapes : public ::testing::TestWithParam<TreeCase> {};

TEST_P(SubGridTreeShapes, OrderAndDepths) {
    EXPECT_EQ(shape(table(GetParam().entries)), GetParam().expected) << GetParam().what;
}

// Each entry in an expected text ends with a blank, the last one too. In the row with equal names,
// B follows the first A and the second A stays childless. In the row with the tail, C stands first
// in the table and no root leads to it, so it becomes a root marked @ itself and A starts another;
// Z in the row before comes after X and stays its child.
INSTANTIATE_TEST_SUITE_P(
    Table, SubGridTreeShapes,
    ::testing::Values(
        TreeCase{"nested, children in file order",
                 {{"TOP01", "NONE"}, {"MID01", "TOP01"}, {"FINE01", "MID01"}, {"TOP02", "NONE"}, {"MID02", "TOP01"}},
                 "TOP01/0 MID01/1 FINE01/2 MID02/1 TOP02/0 "},
        TreeCase{"a child before its parent", {{"KID", "TOP"}, {"TOP", "NONE"}}, "TOP/0 KID/1 "},
        TreeCase{"an orphan is a root in file order",
                 {{"A", "NONE"}, {"B", "GONE"}, {"C", "B"}, {"D", "NONE"}}, "A/0 B/0? C/1 D/0 "},
        TreeCase{"a PARENT names the first of two equal names",
                 {{"A", "NONE"}, {"A", "NONE"}, {"B", "A"}}, "A/0 B/1 A/0 "},
        TreeCase{"a cycle's first member becomes its root",
                 {{"T", "NONE"}, {"X", "Y"}, {"Y", "X"}, {"Z", "X"}}, "T/0 X/0@ Y/1 Z/1 "},
        TreeCase{"a tail leading into a cycle", {{"C", "A"}, {"A", "B"}, {"B", "A"}}, "C/0@ A/0@ B/1 "},
        TreeCase{"its own parent", {{"SELF", "SELF"}}, "SELF/0@ "},
        // No child anywhere: the fuzzer found the walk stepping off an empty child list.
        TreeCase{"no sub-grid has a child", {{"A", "NONE"}, {"B", "GONE"}}, "A/0 B/0? "},
        TreeCase{"an empty table", {}, ""}));

// C only leads into the cycle of A and B, so its flag is 0 although the shape table marks it @ as
// a root. The named parents are table indexes: C names A at 1, A names B at 2, B names A at 1, and
// T has none, hence -1.
TEST(SubGridTree, OnlyCycleMembersAreOnACycle) {
    const auto t = table({{"C", "A"}, {"A", "B"}, {"B", "A"}, {"T", "NONE"}});
    const SubGridTree tree = buildSubGridTree(t.data(), 4);
    EXPECT_EQ(tree.onCycle, (std::vector<char>{0, 1, 1, 0}));
    EXPECT_EQ(tree.namedParent, (std::vector<int>{1, 2, 1, -1}));
}

// X and Y name each other, and X, the first, becomes the root. Its children are therefore Y and Z,
// at 1 and 2, while the link from X up to Y is dropped; keeping it would make a walk over the
// children run in circles.
TEST(SubGridTree, ChildrenAreTheTreesOwn) {
    const auto t = table({{"X", "Y"}, {"Y", "X"}, {"Z", "X"}});
    const SubGridTree tree = buildSubGridTree(t.data(), 3);
    EXPECT_EQ(std::vector<int>(tree.childrenBegin(0), tree.childrenEnd(0)), (std::vector<int>{1, 2}));
    EXPECT_EQ(tree.childrenBegin(1), tree.childrenEnd(1)); // X, the root, is not Y's child
}

TEST(SubGridTree, DeepChainInOnePass) {
    constexpr int kCount = 100000;
    std::vector<SubGridInfo> t(kCount);
    for (int i = 0; i < kCount; ++i) {
        // The letter and seven digits fill the eight characters exactly, so these names need no
        // padding.
        std::snprintf(t[i].SUB_NAME, kNameSize, "S%07d", i);
        if (i == 0)
            std::snprintf(t[i].PARENT, kNameSize, "%s", kTopLevelParent);
        else
            std::snprintf(t[i].PARENT, kNameSize, "S%07d", i - 1);
    }
    // Row i sits at depth i, so the last one is at 99,999. A walk that recursed once per level
    // could exhaust the stack here, and comparing each name with all the earlier ones would take
    // about five billion comparisons.
    const SubGridTree tree = buildSubGridTree(t.data(), kCount);
    EXPECT_EQ(tree.depth.back(), kCount - 1);
    EXPECT_EQ(tree.order.back(), kCount - 1);
    EXPECT_EQ(tree.roots, std::vector<int>{0});
}
} // namespace
