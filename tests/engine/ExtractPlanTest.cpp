// The plan of an extraction against the file Extract then writes: the same sub-grids, the
// same header bytes (names, parents, limits, GS_COUNT) and the same file size.
#include "ExtractPlan.h"
#include "FixtureGrids.h"
#include "GridEngine.h"
#include "GridRecords.h"
#include "ResultCodes.h"
#include "TestFiles.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct PlanCase {
    const char* name;
    // Decimal degrees, not the degrees and minutes of typed texts: 28.5 is 28 degrees 30 minutes.
    // South and east are positive unless the options say the limits are signed.
    double east, west, south, north; // degrees, as Extract takes them
    const char* inType;
    const char* outType;
    const char* gsType;
    std::vector<std::string> written; // names in file order
    // Most cases leave this out. A bare LimitSigns value may stand here, because ExtractOptions
    // converts from it.
    ExtractOptions options = {};
};

// Used with parents in MINUTES and DEGREES, so that a header in seconds differs from the unit of
// the input.
ExtractOptions secondsHeaderBigEndian() {
    ExtractOptions options;
    options.secondsHeader = true;
    options.byteOrder = ByteOrder::Big;
    return options;
}

// The bytes the writer gives the new file's overview and sub-grid headers, rebuilt from the
// plan alone.
std::string planHeaderBytes(const ExtractPlan& plan, bool ascii, std::vector<std::size_t>& at) {
    // The writers take one contiguous array of records, while the plan keeps each record inside a
    // larger entry, so the records are copied out. The table must not grow once its data pointer
    // is in the header below.
    std::vector<SubGridInfo> table;
    for (const PlanEntry& e : plan.entries)
        table.push_back(e.subGrid);
    // A copy, because the plan is const and its header has to point at the local table.
    GridFileInfo grid = plan.header;
    grid.pSubGrids = table.data();
    std::string out = writtenBytes([&](std::FILE* f) {
        return ascii ? CGridEngine::WriteAsciiOverview(f, &grid)
                     : CGridEngine::WriteBinaryOverview(f, &grid);
    });
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Taken before the header is appended, so at[i] is where header i starts in the returned
        // bytes. The offsets are added to whatever the vector holds, so the caller has to pass it
        // empty.
        at.push_back(out.size());
        out += writtenBytes([&](std::FILE* f) {
            return ascii ? CGridEngine::WriteAsciiSubGridHeader(f, &grid, static_cast<int>(i))
                         : CGridEngine::WriteBinarySubGridHeader(f, &grid, static_cast<int>(i));
        });
    }
    return out;
}

class PlanAgreesWithExtract : public testing::TestWithParam<PlanCase> {};

// The plan is made first, from the record in memory; Extract then runs with the same limits and
// options, and the file it wrote is walked from start to end against the plan. Headers are
// compared byte for byte, shift records only by the room they take.
TEST_P(PlanAgreesWithExtract, HeadersCountsAndSize) {
    const PlanCase& c = GetParam();
    const fs::path folder = scratchFolder(std::string("plan_") + c.name);
    const fs::path input = folder / (std::string("input.") + c.inType);
    const fs::path output = folder / (std::string("output.") + c.outType);
    FixtureOptions options;
    options.gsType = c.gsType;
    FixtureGrid parent;
    // Writes the input file and fills the record that both the plan and the extraction read.
    ASSERT_EQ(writeFixtureGrid(input.string(), FixtureKind::Nested, options, &parent), 0);

    const bool ascii = std::string(c.outType) == "asc";
    ExtractPlan plan;
    // The output type goes into the plan because a node takes a different number of bytes as text
    // and as binary, which changes the planned size.
    const int planned = planExtraction(parent.grid(), c.east, c.west, c.south, c.north,
                                       ascii ? kTypeAscii : kTypeBinary, plan, c.options);
    ASSERT_EQ(planned, kSuccess) << plan.reason;
    std::vector<std::string> names;
    for (const PlanEntry& e : plan.entries)
        names.push_back(e.name());
    EXPECT_EQ(names, c.written);
    EXPECT_EQ(plan.header.NUM_FILE, static_cast<int>(plan.entries.size()));

    GridFileInfo newGrid{};
    std::snprintf(newGrid.szFileName, kFileNameSize, "%s", utf8Text(output).c_str());
    std::snprintf(newGrid.szFileType, kFileTypeSize, "%s", c.outType);
    CGridEngine engine;
    // Starts at a value that is not success, so a run that never sets it fails the check.
    int result = -1;
    engine.Extract(c.east, c.west, c.south, c.north, parent.grid(), &newGrid, nullptr, &result,
                   c.options);
    ASSERT_EQ(result, kSuccess);

    const std::string bytes = fileBytes(output);
    EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), plan.fileBytes);
    std::vector<std::size_t> at;
    const std::string expected = planHeaderBytes(plan, ascii, at);
    // The overview, then each sub-grid header after the records of the one before.
    const std::size_t overview = at.empty() ? expected.size() : at.front();
    EXPECT_EQ(bytes.substr(0, overview), expected.substr(0, overview));
    // Two positions run side by side: offset moves through the real file, records included, while
    // the at values index the expected bytes, which hold headers alone.
    std::size_t offset = overview;
    const std::size_t record = ascii ? kAsciiShiftLine : kBinaryRecordSize;
    for (std::size_t i = 0; i < plan.entries.size(); ++i) {
        // A header ends where the next one starts, and the last one at the end of the expected
        // bytes.
        const std::size_t end = i + 1 < at.size() ? at[i + 1] : expected.size();
        const std::string header = expected.substr(at[i], end - at[i]);
        EXPECT_EQ(bytes.substr(offset, header.size()), header) << plan.entries[i].name();
        EXPECT_EQ(plan.entries[i].rows * plan.entries[i].columns,
                  plan.entries[i].subGrid.GS_COUNT);
        // Skips this sub-grid's records by the planned count. A wrong GS_COUNT would put the next
        // header, or the end record, at the wrong place and fail there.
        offset += header.size() + record * static_cast<std::size_t>(plan.entries[i].subGrid.GS_COUNT);
    }
    // What is left must be exactly the end record, so nothing extra follows it. If the file were
    // too short, the unsigned subtraction would wrap to a huge number and still fail.
    EXPECT_EQ(bytes.size() - offset, static_cast<std::size_t>(endRecordBytes(ascii)));
}

const std::vector<std::string> kAll = {"TOP01", "MID01", "FINE01", "TOP02"};

// The whole_ cases pair both input formats with both output formats; the others vary the window,
// the header unit, the signs and the options. signed_asc is the window of across_asc with minus
// signs and must select the same four sub-grids. Case names become test names and folder names, so
// they must be unique and keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    FixtureGrids, PlanAgreesWithExtract,
    testing::Values(
        PlanCase{"whole_bin_bin", 157, 149, 37, 26, "gsb", "gsb", "SECONDS", kAll},
        PlanCase{"whole_bin_asc", 157, 149, 37, 26, "gsb", "asc", "SECONDS", kAll},
        PlanCase{"whole_asc_bin", 157, 149, 37, 26, "asc", "gsb", "SECONDS", kAll},
        PlanCase{"whole_asc_asc", 157, 149, 37, 26, "asc", "asc", "SECONDS", kAll},
        PlanCase{"top02_bin", 154.2, 151.3, 29.2, 28.3, "gsb", "gsb", "SECONDS", {"TOP02"}},
        PlanCase{"top02_asc", 154.2, 151.3, 29.2, 28.3, "gsb", "asc", "SECONDS", {"TOP02"}},
        PlanCase{"fine_promoted_bin", 153.1, 152.9, 33.1, 32.9, "gsb", "gsb", "SECONDS",
                 {"FINE01"}},
        PlanCase{"fine_promoted_asc", 153.1, 152.9, 33.1, 32.9, "asc", "asc", "SECONDS",
                 {"FINE01"}},
        PlanCase{"across_bin", 155, 151, 33, 28.5, "gsb", "gsb", "SECONDS",
                 {"TOP01", "MID01", "FINE01", "TOP02"}},
        PlanCase{"across_asc", 155, 151, 33, 28.5, "gsb", "asc", "SECONDS",
                 {"TOP01", "MID01", "FINE01", "TOP02"}},
        PlanCase{"minutes_asc", 155, 151, 33, 28.5, "asc", "asc", "MINUTES",
                 {"TOP01", "MID01", "FINE01", "TOP02"}},
        PlanCase{"degrees_bin", 153.1, 152.9, 33.1, 32.9, "gsb", "gsb", "DEGREES", {"FINE01"}},
        PlanCase{"signed_asc", -155, -151, -33, -28.5, "gsb", "asc", "SECONDS",
                 {"TOP01", "MID01", "FINE01", "TOP02"}, LimitSigns::Signed},
        PlanCase{"seconds_header_asc", 155, 151, 33, 28.5, "asc", "asc", "MINUTES",
                 {"TOP01", "MID01", "FINE01", "TOP02"}, secondsHeaderBigEndian()},
        PlanCase{"big_endian_bin", 155, 151, 33, 28.5, "gsb", "gsb", "DEGREES",
                 {"TOP01", "MID01", "FINE01", "TOP02"}, secondsHeaderBigEndian()}),
    [](const testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

// What the selection did with every sub-grid of the open grid, and the parents as written.
TEST(ExtractPlan, FatesAndParentsFollowTheSelection) {
    const fs::path input = scratchFolder("plan_fates") / "input.gsb";
    FixtureGrid parent;
    ASSERT_EQ(writeFixtureGrid(input.string(), FixtureKind::Nested, {}, &parent), 0);
    ExtractPlan plan;
    // Inside MID01, reaching beyond FINE01: MID01 takes TOP01's place, FINE01 stays whole.
    ASSERT_EQ(planExtraction(parent.grid(), 153.7, 152.3, 33.7, 32.3, kTypeBinary, plan), 0);
    // One fate for each sub-grid of the open grid, in its order (TOP01, MID01, FINE01, TOP02),
    // also for those not written; entries holds only what is written.
    ASSERT_EQ(plan.fates.size(), 4u);
    EXPECT_EQ(plan.fates[0], SubGridFate::Replaced);
    EXPECT_EQ(plan.fates[1], SubGridFate::Promoted);
    EXPECT_EQ(plan.fates[2], SubGridFate::Kept);
    EXPECT_EQ(plan.fates[3], SubGridFate::Dropped);
    // Reaching into FINE01 only in part: it is clipped, and promoted with the rest.
    ExtractPlan inner;
    ASSERT_EQ(planExtraction(parent.grid(), 153.2, 152.9, 33.2, 32.9, kTypeBinary, inner), 0);
    ASSERT_EQ(inner.entries.size(), 1u);
    EXPECT_EQ(inner.entries[0].name(), "FINE01");
    EXPECT_EQ(inner.fates[2], SubGridFate::Promoted);
    // Replacement goes down the whole chain: MID01, which took TOP01's place in the first plan,
    // here gives way to its own child.
    EXPECT_EQ(inner.fates[1], SubGridFate::Replaced);
    // Across TOP01 and TOP02: both clipped, MID01 and FINE01 within the limits kept whole.
    ExtractPlan across;
    ASSERT_EQ(planExtraction(parent.grid(), 155, 151, 33, 28.5, kTypeBinary, across), 0);
    // The limit at 33 S runs through MID01 and FINE01 too, so all four count as clipped.
    EXPECT_EQ(across.fates, (std::vector<SubGridFate>{SubGridFate::Clipped, SubGridFate::Clipped,
                                                      SubGridFate::Clipped, SubGridFate::Clipped}));
    ASSERT_EQ(plan.entries.size(), 2u);
    EXPECT_EQ(plan.entries[0].name(), "MID01");
    // In the open grid its parent is TOP01. That one is not written, so the promoted child becomes
    // a top-level sub-grid.
    EXPECT_EQ(plan.entries[0].parent(), "NONE");
    // The limits snap onto TOP01's 30' lattice, which MID01's own edges lie on.
    EXPECT_FALSE(plan.entries[0].clipped);
    // The flag is passed beside the fate because Promoted alone does not tell whether the sub-grid
    // was also cut, as FINE01 was in the inner plan.
    EXPECT_EQ(fateText(plan.entries[0].fate, plan.entries[0].clipped), "promoted");
    EXPECT_EQ(plan.entries[1].parent(), "MID01");
    EXPECT_EQ(fateText(plan.entries[1].fate, plan.entries[1].clipped), "kept");
    // Limits snap outward, in seconds with south negative. On a 30' lattice 32.3 S is 64.6 steps
    // and goes to 64, which is 32.0 S or -115200; 33.7 S is 67.4 steps and goes to 68, which is
    // 34.0 S or -122400.
    EXPECT_DOUBLE_EQ(plan.snapped.north, -32.0 * 3600);
    EXPECT_DOUBLE_EQ(plan.snapped.south, -34.0 * 3600);
    // The limit as given stays beside the snapped one: -116280 seconds.
    EXPECT_DOUBLE_EQ(plan.typed.north, -32.3 * 3600);
}

struct EmptyCase {
    const char* name;
    double east, west, south, north;
    const char* reason;
};

class NothingToExtract : public testing::TestWithParam<EmptyCase> {};

// An empty selection is a result with its own code and a reason in words. The plan then holds no
// entries and a size of zero, and Extract must return the same code without leaving an output
// file.
TEST_P(NothingToExtract, NamesTheReasonAndExtractAgrees) {
    const EmptyCase& c = GetParam();
    const fs::path folder = scratchFolder(std::string("plan_empty_") + c.name);
    FixtureGrid parent;
    ASSERT_EQ(writeFixtureGrid((folder / "input.gsb").string(), FixtureKind::Nested, {}, &parent),
              0);
    ExtractPlan plan;
    EXPECT_EQ(planExtraction(parent.grid(), c.east, c.west, c.south, c.north, kTypeBinary, plan),
              kNoSubGridsInLimits);
    EXPECT_EQ(plan.reason, c.reason);
    EXPECT_TRUE(plan.entries.empty());
    EXPECT_EQ(plan.fileBytes, 0);

    GridFileInfo newGrid{};
    std::snprintf(newGrid.szFileName, kFileNameSize, "%s", utf8Text(folder / "out.gsb").c_str());
    std::snprintf(newGrid.szFileType, kFileTypeSize, "gsb");
    CGridEngine engine;
    int result = -1;
    engine.Extract(c.east, c.west, c.south, c.north, parent.grid(), &newGrid, nullptr, &result);
    EXPECT_EQ(result, kNoSubGridsInLimits);
    EXPECT_FALSE(fs::exists(folder / "out.gsb"));
}

// Three ways to select nothing. In touching, the west limit of 156 E is the tree's own east edge,
// so the shared strip has no width. In sliver, north and south are both 31.5 S, which passes an
// order check but has no height; it lies on a 30' line (63 steps), so snapping does not widen it.
INSTANTIATE_TEST_SUITE_P(
    FixtureGrids, NothingToExtract,
    testing::Values(
        EmptyCase{"apart", 120, 110, 20, 10, "the limits lie outside every sub-grid"},
        EmptyCase{"touching", 160, 156, 33, 31,
                  "the limits only touch the sub-grids along an edge"},
        EmptyCase{"sliver", 153, 151, 31.5, 31.5,
                  "the limits cover less than one node interval of the sub-grids they meet"}),
    [](const testing::TestParamInfo<EmptyCase>& info) { return std::string(info.param.name); });

} // namespace
