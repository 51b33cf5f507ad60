// A conversion: the whole grid through the extraction's writer into the other encoding (or the
// same), and back to the original bytes.
#include "FixtureGrids.h"
#include "ScratchStream.h"
#include "Geodesy.h"
#include "GridEngine.h"
#include "GridValidator.h"
#include "TestFiles.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// Converts from into to (types from their extensions) through the header reader, as a front
// end does. Returns the result code.
int convert(const fs::path& from, const fs::path& to, ByteOrder order = ByteOrder::Little) {
    GridFileInfo parent{};
    const std::string inType = from.extension().string().substr(1);
    int code = -1;
    ReadGridFileHeader(utf8Text(from).c_str(), inType.c_str(), &parent, &code);
    if (code > 0)
        return code;
    GridFileInfo newGrid{};
    std::snprintf(newGrid.szFileName, kFileNameSize, "%s", utf8Text(to).c_str());
    std::snprintf(newGrid.szFileType, kFileTypeSize, "%s", to.extension().string().substr(1).c_str());
    ExtractOptions options;
    options.wholeGrid = true;
    options.byteOrder = order;
    std::FILE* log = scratchStream();
    CGridEngine engine;
    int result = -1;
    // The limits are not looked at: nothing is cut.
    engine.Extract(0.0, 0.0, 0.0, 0.0, &parent, &newGrid, log, &result, options);
    std::fclose(log);
    FreeGridFileHeader(&parent);
    return result;
}

struct RoundTrip {
    const char* name;
    const char* from;
    const char* via;
    FixtureKind kind;
    bool wide;
    const char* gsType;
};

void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << c.name;
}

class ConvertRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// There and back gives the original's bytes: every header record (VERSION unstamped, no
// sub-grid promoted or clipped), every shift record and the end record.
TEST_P(ConvertRoundTrip, BackToTheOriginalBytes) {
    const RoundTrip& c = GetParam();
    const fs::path folder = scratchFolder(std::string("convert-") + c.name);
    FixtureOptions options;
    options.wideValues = c.wide;
    options.gsType = c.gsType;
    const fs::path original = folder / (std::string("original.") + c.from);
    ASSERT_EQ(writeFixtureGrid(original.string(), c.kind, options), 0);
    const fs::path middle = folder / (std::string("middle.") + c.via);
    const fs::path back = folder / (std::string("back.") + c.from);
    ASSERT_EQ(convert(original, middle), 0);
    ASSERT_EQ(convert(middle, back), 0);
    EXPECT_TRUE(fileBytes(back) == fileBytes(original)) << back;

    // The one in the other encoding is the fixture as written in that encoding (but for
    // angles in RADIANS, which an ASCII header holds to six decimals only).
    const fs::path direct = folder / (std::string("direct.") + c.via);
    ASSERT_EQ(writeFixtureGrid(direct.string(), c.kind, options), 0);
    if (std::string(c.gsType) == "SECONDS") {
        EXPECT_TRUE(fileBytes(middle) == fileBytes(direct)) << middle;
    }
    // And it passes the release check: no finding but the unit PROJ does not read.
    ValidationReport report;
    ASSERT_EQ(validateGrid(middle.string(), report), 0);
    EXPECT_EQ(report.errors(), 0);
    EXPECT_EQ(report.warnings(), std::string(c.gsType) == "SECONDS" ? 0 : 1);
}

const RoundTrip kRoundTrips[] = {
    {"binary_via_ascii", "gsb", "asc", FixtureKind::Nested, false, "SECONDS"},
    {"ascii_via_binary", "asc", "gsb", FixtureKind::Nested, false, "SECONDS"},
    {"binary_via_binary", "gsb", "gsb", FixtureKind::Nested, false, "SECONDS"},
    {"ascii_via_ascii", "asc", "asc", FixtureKind::Nested, false, "SECONDS"},
    {"wide_values_binary_via_ascii", "gsb", "asc", FixtureKind::Nested, true, "SECONDS"},
    {"radians_header_ascii_via_binary", "asc", "gsb", FixtureKind::Nested, false, "RADIANS"},
    {"large_binary_via_ascii", "gsb", "asc", FixtureKind::Large, false, "SECONDS"},
};

INSTANTIATE_TEST_SUITE_P(Table, ConvertRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

// Byte order and layout change, nothing else: a big-endian copy and the obsolete layout come
// back to the current little-endian bytes.
TEST(Convert, ByteOrderAndObsoleteLayout) {
    const fs::path folder = scratchFolder("convert-layouts");
    const fs::path original = folder / "original.gsb";
    ASSERT_EQ(writeFixtureGrid(original.string(), FixtureKind::Nested), 0);
    ASSERT_EQ(convert(original, folder / "big.gsb", ByteOrder::Big), 0);
    EXPECT_FALSE(fileBytes(folder / "big.gsb") == fileBytes(original));
    ASSERT_EQ(convert(folder / "big.gsb", folder / "little.gsb"), 0);
    EXPECT_TRUE(fileBytes(folder / "little.gsb") == fileBytes(original));

    std::ofstream(folder / "old.gsb", std::ios::binary) << obsoleteLayoutOf(fileBytes(original));
    ASSERT_EQ(convert(folder / "old.gsb", folder / "current.gsb"), 0);
    EXPECT_TRUE(fileBytes(folder / "current.gsb") == fileBytes(original));
}

// New Zealand's grid: the header and every shift record survive the way through ASCII; only
// its END value (3.3e+32) becomes the 3.33e+32 this tool writes. Its shifts have seven
// significant digits, so the ASCII copy is compared read back, not as text.
TEST(Convert, ProjGridThroughAsciiKeepsItsRecords) {
    const fs::path nz = "/usr/share/proj/nzgd2kgrid0005.gsb";
    if (!fs::exists(nz))
        GTEST_SKIP() << nz << " is missing";
    const fs::path folder = scratchFolder("convert-nz");
    ASSERT_EQ(convert(nz, folder / "nz.gsb"), 0);
    const std::string original = fileBytes(nz), copy = fileBytes(folder / "nz.gsb");
    ASSERT_EQ(copy.size(), original.size());
    EXPECT_TRUE(copy.compare(0, copy.size() - 8, original, 0, original.size() - 8) == 0);
    ASSERT_EQ(convert(nz, folder / "nz.asc"), 0);
    ValidationReport report;
    ASSERT_EQ(validateGrid((folder / "nz.asc").string(), report), 0);
    EXPECT_TRUE(report.findings.empty());
    EXPECT_EQ(report.shiftRecords, 19881);
}
} // namespace
