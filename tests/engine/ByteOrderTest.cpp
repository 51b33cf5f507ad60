// Binary grids in either byte order: a big-endian copy reads as the original and cuts to the
// very same little-endian bytes; a big-endian new grid is the original's cut turned round. And
// a header in MINUTES, DEGREES or RADIANS written in SECONDS on request.
#include "FixtureGrids.h"
#include "Geodesy.h"
#include "GridEngine.h"
#include "TestFiles.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Both axes are positive degrees that grow southward and eastward, so south is numerically larger
// than north and east larger than west. In "whole", 37.0 is the south limit and 26.0 the north.
// The members stand in the order that cut() hands them to Extract.
struct Window {
    const char* name;
    double east, west, south, north; // degrees, south and east
};

// Shared by both suites: ByteOrderCuts takes each window as a test parameter, SecondsHeader loops
// over them inside one test. The names end up in test and folder names, so they must be unique and
// hold only letters, digits and underscores.
const Window kWindows[] = {
    {"whole", 157.0, 149.0, 37.0, 26.0},
    {"top02_middle", 154.2, 151.3, 29.2, 28.3},
    {"across_mid01", 153.1, 151.2, 35.0, 31.4},
    {"inside_fine01", 153.2, 152.8, 33.2, 32.8},
};

// A grid's header as the library reads it, released at the end.
struct OpenGrid {
    GridFileInfo info{};
    int code = -1;
    // The type comes from the extension without its point, ".gsb" giving "gsb". The path must have
    // an extension: substr(1) of an empty string throws. A failed read shows in code only, so
    // callers check that before using info.
    explicit OpenGrid(const fs::path& path) {
        ReadGridFileHeader(utf8Text(path).c_str(), path.extension().string().substr(1).c_str(), &info,
                           &code);
    }
    ~OpenGrid() { FreeGridFileHeader(&info); }
    // A copy would hold the same pSubGrids pointer, and both destructors would then hand it to
    // FreeGridFileHeader.
    OpenGrid(const OpenGrid&) = delete;
    OpenGrid& operator=(const OpenGrid&) = delete;
};

// Compares doubles exactly, since turning bytes round and back loses no bits. The byteOrder field
// is left out because the callers compare files that differ in it.
void expectSameHeader(const GridFileInfo& a, const GridFileInfo& b) {
    EXPECT_STREQ(a.GS_TYPE, b.GS_TYPE);
    EXPECT_STREQ(a.VERSION, b.VERSION);
    EXPECT_STREQ(a.SYSTEM_F, b.SYSTEM_F);
    EXPECT_STREQ(a.SYSTEM_T, b.SYSTEM_T);
    EXPECT_EQ(a.MAJOR_F, b.MAJOR_F);
    EXPECT_EQ(a.MINOR_F, b.MINOR_F);
    EXPECT_EQ(a.MAJOR_T, b.MAJOR_T);
    EXPECT_EQ(a.MINOR_T, b.MINOR_T);
    // Guards the indexing of b.pSubGrids below. A failure here returns from this helper only; the
    // calling test carries on.
    ASSERT_EQ(a.NUM_FILE, b.NUM_FILE);
    for (int i = 0; i < a.NUM_FILE; ++i) {
        const SubGridInfo &g = a.pSubGrids[i], &h = b.pSubGrids[i];
        EXPECT_STREQ(g.SUB_NAME, h.SUB_NAME);
        EXPECT_STREQ(g.PARENT, h.PARENT);
        EXPECT_STREQ(g.CREATED, h.CREATED);
        EXPECT_STREQ(g.UPDATED, h.UPDATED);
        EXPECT_EQ(g.S_LAT, h.S_LAT);
        EXPECT_EQ(g.N_LAT, h.N_LAT);
        EXPECT_EQ(g.E_LONG, h.E_LONG);
        EXPECT_EQ(g.W_LONG, h.W_LONG);
        EXPECT_EQ(g.LAT_INC, h.LAT_INC);
        EXPECT_EQ(g.LONG_INC, h.LONG_INC);
        EXPECT_EQ(g.GS_COUNT, h.GS_COUNT);
        // Turning a file round moves no record, so even the offsets of the shift records agree.
        EXPECT_EQ(g.lBinaryOffset, h.lBinaryOffset);
    }
}

// Cuts parent into path; returns the file's bytes ("" on failure, with the code).
std::string cut(GridFileInfo* parent, const fs::path& path, const Window& w,
                const ExtractOptions& options, int* code) {
    // Extract learns the destination and the encoding from these two fields of newGrid; the rest
    // stays zeroed.
    GridFileInfo newGrid{};
    std::snprintf(newGrid.szFileName, kFileNameSize, "%s", utf8Text(path).c_str());
    std::snprintf(newGrid.szFileType, kFileTypeSize, "%s",
                  path.extension().string().substr(1).c_str());
    CGridEngine engine;
    engine.Extract(w.east, w.west, w.south, w.north, parent, &newGrid, nullptr, code, options);
    // Callers have to check the code before comparing: two failed cuts both give "" and would pass
    // as equal.
    return *code == kSuccess ? fileBytes(path) : std::string();
}

class ByteOrderCuts : public testing::TestWithParam<Window> {};

TEST_P(ByteOrderCuts, BigEndianCopyCutsLikeTheOriginal) {
    const Window& w = GetParam();
    const fs::path folder = scratchFolder(std::string("byteorder_") + w.name);
    const fs::path little = folder / "little.gsb", big = folder / "big.gsb";
    ASSERT_EQ(writeFixtureGrid(little.string(), FixtureKind::Nested), kSuccess);
    writeBytes(big, bigEndianCopyOf(fileBytes(little)));
    // Without a real difference between the two files, every comparison below would hold
    // trivially.
    ASSERT_NE(fileBytes(big), fileBytes(little));

    // Both headers stay open for the whole test, and each serves as parent for several cuts in a
    // row, so this also relies on Extract leaving its parent reusable.
    OpenGrid original(little), copy(big);
    ASSERT_EQ(original.code, kSuccess);
    ASSERT_EQ(copy.code, kSuccess);
    EXPECT_EQ(original.info.byteOrder, ByteOrder::Little);
    EXPECT_EQ(copy.info.byteOrder, ByteOrder::Big);
    expectSameHeader(original.info, copy.info);

    for (const char* type : {"gsb", "asc"}) {
        int a = -1, b = -1;
        const std::string fromLittle =
            cut(&original.info, folder / (std::string("a.") + type), w, {}, &a);
        const std::string fromBig = cut(&copy.info, folder / (std::string("b.") + type), w, {}, &b);
        ASSERT_EQ(a, kSuccess) << type;
        ASSERT_EQ(b, kSuccess) << type;
        // Comparing inside EXPECT_TRUE keeps the contents of whole grid files out of a failure
        // message.
        EXPECT_TRUE(fromLittle == fromBig) << type;
    }

    // Written big-endian on request, from either order: the little-endian cut turned round,
    // which reads back as that cut.
    ExtractOptions bigOut;
    bigOut.byteOrder = ByteOrder::Big;
    int a = -1, b = -1, c = -1;
    const std::string littleCut = cut(&original.info, folder / "l.gsb", w, {}, &a);
    const std::string bigFromLittle = cut(&original.info, folder / "bl.gsb", w, bigOut, &b);
    const std::string bigFromBig = cut(&copy.info, folder / "bb.gsb", w, bigOut, &c);
    ASSERT_EQ(a + b + c, kSuccess);
    // The test helper's turning is the yardstick for the library's big-endian writer; the next
    // line then shows that the input's order has no influence on the output.
    EXPECT_TRUE(bigFromLittle == bigEndianCopyOf(littleCut));
    EXPECT_TRUE(bigFromBig == bigFromLittle);
    OpenGrid readLittle(folder / "l.gsb"), readBig(folder / "bl.gsb");
    ASSERT_EQ(readBig.code, kSuccess);
    EXPECT_EQ(readBig.info.byteOrder, ByteOrder::Big);
    expectSameHeader(readLittle.info, readBig.info);
}

INSTANTIATE_TEST_SUITE_P(Windows, ByteOrderCuts, testing::ValuesIn(kWindows),
                         [](const testing::TestParamInfo<Window>& info) {
                             return std::string(info.param.name);
                         });

// New Zealand's grid from proj-data, copied big-endian here.
TEST(ByteOrder, BigEndianNewZealandGridCutsLikeTheOriginal) {
    const fs::path original = "/usr/share/proj/nzgd2kgrid0005.gsb";
    // A machine without the grid reports the test as skipped, not failed.
    if (!fs::exists(original))
        GTEST_SKIP() << original << " is not installed (proj-data)";
    const fs::path folder = scratchFolder("byteorder_nz");
    const fs::path big = folder / "nzgd2kgrid0005_be.gsb";
    // The installed grid is only read; the copy and all cuts go to the scratch folder.
    writeBytes(big, bigEndianCopyOf(fileBytes(original)));
    OpenGrid a(original), b(big);
    ASSERT_EQ(a.code, kSuccess);
    ASSERT_EQ(b.code, kSuccess);
    EXPECT_EQ(b.info.byteOrder, ByteOrder::Big);
    expectSameHeader(a.info, b.info);
    const Window wellington{"wellington", 176.0, 174.0, 42.0, 40.0};
    for (const char* type : {"gsb", "asc"}) {
        int x = -1, y = -1;
        const std::string fromLittle = cut(&a.info, folder / (std::string("a.") + type),
                                           wellington, {}, &x);
        const std::string fromBig =
            cut(&b.info, folder / (std::string("b.") + type), wellington, {}, &y);
        ASSERT_EQ(x, kSuccess);
        ASSERT_EQ(y, kSuccess);
        EXPECT_TRUE(fromLittle == fromBig) << type;
    }
}

// The obsolete layout exists little-endian only: turned round it is no file anyone reads.
TEST(ByteOrder, BigEndianObsoleteLayoutIsRefused) {
    const fs::path folder = scratchFolder("byteorder_obsolete");
    const fs::path little = folder / "little.gsb", old = folder / "old.gsb";
    ASSERT_EQ(writeFixtureGrid(little.string(), FixtureKind::Nested), kSuccess);
    std::string bytes = obsoleteLayoutOf(fileBytes(little));
    // The four bytes from offset 8 go from 0B 00 00 00 to 00 00 00 0B. Only this count is turned;
    // the rest of the file stays little-endian.
    std::swap(bytes[8], bytes[11]); // NUM_OREC's 11 big-endian
    std::swap(bytes[9], bytes[10]);
    writeBytes(old, bytes);
    OpenGrid grid(old);
    EXPECT_EQ(grid.code, kInputTypeUnsupported);
    // A refused header leaves no sub-grid table behind.
    EXPECT_EQ(grid.info.pSubGrids, nullptr);
}

// The unit also names the scratch folder and the test. The exact flag chooses between comparing
// whole files and comparing limits within a tolerance.
struct UnitCase {
    const char* gsType;
    bool exact; // the unit holds the fixture's seconds without rounding
};

class SecondsHeader : public testing::TestWithParam<UnitCase> {};

// A grid in another unit cut with a SECONDS header: the same grid as the SECONDS fixture's
// cut, bytes and all where the unit holds the seconds exactly.
TEST_P(SecondsHeader, OtherUnitsAreWrittenInSeconds) {
    const UnitCase& u = GetParam();
    const fs::path folder = scratchFolder(std::string("seconds_") + u.gsType);
    FixtureOptions other;
    other.gsType = u.gsType;
    FixtureGrid inSeconds, inOther;
    ASSERT_EQ(writeFixtureGrid((folder / "s.gsb").string(), FixtureKind::Nested, {}, &inSeconds),
              kSuccess);
    ASSERT_EQ(writeFixtureGrid((folder / "o.gsb").string(), FixtureKind::Nested, other, &inOther),
              kSuccess);
    OpenGrid seconds(folder / "s.gsb"), source(folder / "o.gsb");
    ASSERT_EQ(source.code, kSuccess);
    ExtractOptions toSeconds;
    toSeconds.secondsHeader = true;
    // Each window writes over the same three files, so the headers opened below belong to the
    // current window only.
    for (const Window& w : kWindows) {
        int a = -1, b = -1, c = -1;
        const std::string want = cut(&seconds.info, folder / "want.gsb", w, {}, &a);
        const std::string got = cut(&source.info, folder / "got.gsb", w, toSeconds, &b);
        ASSERT_EQ(a, kSuccess);
        ASSERT_EQ(b, kSuccess);
        const std::string kept = cut(&source.info, folder / "kept.gsb", w, {}, &c);
        // Covers the code c as well: a failed cut returns "", in which find gives npos.
        EXPECT_NE(kept.find(u.gsType), std::string::npos) << "without the option the unit stays";
        OpenGrid wanted(folder / "want.gsb"), written(folder / "got.gsb");
        ASSERT_EQ(written.code, kSuccess) << w.name;
        // The keyword is padded with a space to eight characters.
        EXPECT_STREQ(written.info.GS_TYPE, "SECONDS ");
        if (u.exact) {
            EXPECT_TRUE(want == got) << w.name;
            continue;
        }
        ASSERT_EQ(written.info.NUM_FILE, wanted.info.NUM_FILE);
        for (int i = 0; i < wanted.info.NUM_FILE; ++i) {
            const SubGridInfo &g = wanted.info.pSubGrids[i], &h = written.info.pSubGrids[i];
            // Both headers are in SECONDS by now, so the tolerance is a millionth of an arc
            // second, about 0.03 mm on the ground. It absorbs the rounding of the conversion from
            // RADIANS.
            EXPECT_NEAR(g.S_LAT, h.S_LAT, 1e-6) << w.name;
            EXPECT_NEAR(g.N_LAT, h.N_LAT, 1e-6) << w.name;
            EXPECT_NEAR(g.E_LONG, h.E_LONG, 1e-6) << w.name;
            EXPECT_NEAR(g.W_LONG, h.W_LONG, 1e-6) << w.name;
            // Node counts get no tolerance: a limit rounded the wrong way must not cost a row or
            // column.
            EXPECT_EQ(g.GS_COUNT, h.GS_COUNT) << w.name;
        }
        // The shift records follow the headers unchanged: same length, same bytes at the end.
        ASSERT_EQ(want.size(), got.size());
        // The last 160 bytes are the END record and the nine 16-byte shift records before it. The
        // equal sizes asserted above make both tails start at the same offset.
        EXPECT_TRUE(want.substr(want.size() - 16 * 10) == got.substr(got.size() - 16 * 10));
    }
}

// RADIANS is the inexact one because its factor contains pi, so it alone takes the tolerance
// branch.
INSTANTIATE_TEST_SUITE_P(Units, SecondsHeader,
                         testing::Values(UnitCase{"MINUTES", true}, UnitCase{"DEGREES", true},
                                         UnitCase{"RADIANS", false}),
                         [](const testing::TestParamInfo<UnitCase>& info) {
                             return std::string(info.param.gsType);
                         });

} // namespace
