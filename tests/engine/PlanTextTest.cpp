// The plan's lines, as the preview and the dry run show them.
#include "FixtureGrids.h"
#include "PlanText.h"

#include <gtest/gtest.h>

namespace {

TEST(PlanText, OneLinePerWrittenSubGridThenTheSize) {
    FixtureGrid parent;
    ASSERT_TRUE(fixtureHeader(FixtureKind::Nested, {}, "nested.gsb", parent));
    ExtractPlan plan;
    // The limits are east, west, south, north, with south and east positive. They widen to 34S to
    // 32S and 154E to 152E, all of MID01: two degrees in steps of 10 minutes make 13 nodes a side,
    // 169 in all. MID01 is written without its parent, hence NONE and promoted.
    ASSERT_EQ(planExtraction(parent.grid(), 153.7, 152.3, 33.7, 32.3, kTypeAscii, plan), 0);
    const std::vector<std::string> lines = planLines(plan);
    ASSERT_EQ(lines.size(), 4u);
    // Searching backwards from position 0 can match only at the start, so this is a test of the
    // line's beginning.
    EXPECT_EQ(lines[0].rfind("SUB_NAME PARENT   N_LAT", 0), 0u);
    EXPECT_EQ(lines[1], "MID01    NONE     -32\u00B0 00' 00\"   -34\u00B0 00' 00\"   "
                        "154\u00B0 00' 00\"   152\u00B0 00' 00\"   13 x 13      169       promoted");
    EXPECT_EQ(lines[2].rfind("FINE01   MID01    -32\u00B0 30' 00\"", 0), 0u);
    // A grid outside south and east: letters, and still a blank between the columns.
    const std::vector<std::string> lettered = planLines(plan, false);
    EXPECT_EQ(lettered[1].rfind("MID01    NONE     32\u00B0 00' 00\" S  34\u00B0 00' 00\" S  "
                                "154\u00B0 00' 00\" E 152\u00B0 00' 00\" E", 0),
              0u)
        << lettered[1];
    EXPECT_EQ(lines[3], "2 sub-grids, " + std::to_string(plan.fileBytes) +
                            " bytes as an ASCII file");
    ExtractPlan binary;
    // These limits fit inside FINE01, so one sub-grid is written and the count reads in the
    // singular.
    ASSERT_EQ(planExtraction(parent.grid(), 153.1, 152.9, 33.1, 32.9, kTypeBinary, binary), 0);
    EXPECT_EQ(planLines(binary).back(),
              "1 sub-grid, " + std::to_string(binary.fileBytes) + " bytes as a binary file");
}

TEST(PlanText, NothingToExtractGivesTheReasonAlone) {
    FixtureGrid parent;
    ASSERT_TRUE(fixtureHeader(FixtureKind::Nested, {}, "nested.gsb", parent));
    ExtractPlan plan;
    ASSERT_NE(planExtraction(parent.grid(), 120, 110, 20, 10, kTypeBinary, plan), 0);
    // The plan can still be turned into lines after a failure, and then has no heading or size
    // line.
    EXPECT_EQ(planLines(plan),
              std::vector<std::string>{"nothing to extract: the limits lie outside every sub-grid"});
}

} // namespace
