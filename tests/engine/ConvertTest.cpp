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

// PROJ's own grids through ASCII and back: the datum keywords as spelt (CHENYX06a's DATUM_F
// and DATUM_T) and the END values (0, 3.3e+32) are kept, so every one comes back to its bytes
// but ntf_r93, whose MINOR_T 6356752.314140356 the three decimals of an ASCII axis cannot
// hold; and a binary copy is the grid byte for byte.
TEST(Convert, ProjGridsThroughAsciiKeepTheirRecords) {
    const fs::path proj = "/usr/share/proj";
    const fs::path folder = scratchFolder("convert-proj");
    int found = 0;
    for (const char* name : {"BETA2007", "CHENYX06", "CHENYX06_etrs", "CHENYX06a", "ntf_r93",
                             "nzgd2kgrid0005"}) {
        const fs::path grid = proj / (std::string(name) + ".gsb");
        if (!fs::exists(grid))
            continue;
        ++found;
        const std::string original = fileBytes(grid);
        ASSERT_EQ(convert(grid, folder / "copy.gsb"), 0) << name;
        EXPECT_TRUE(fileBytes(folder / "copy.gsb") == original) << name;
        ASSERT_EQ(convert(grid, folder / "text.asc"), 0) << name;
        ValidationReport report;
        ASSERT_EQ(validateGrid((folder / "text.asc").string(), report), 0);
        EXPECT_EQ(report.errors(), 0) << name;
        ASSERT_EQ(convert(folder / "text.asc", folder / "back.gsb"), 0) << name;
        const std::string back = fileBytes(folder / "back.gsb");
        ASSERT_EQ(back.size(), original.size()) << name;
        if (std::string(name) == "ntf_r93") {
            // MINOR_T's value: the eleventh overview record's last eight bytes.
            EXPECT_TRUE(back.compare(0, 168, original, 0, 168) == 0);
            EXPECT_TRUE(back.compare(176, std::string::npos, original, 176) == 0);
        } else {
            EXPECT_TRUE(back == original) << name;
        }
    }
    if (found == 0)
        GTEST_SKIP() << "PROJ's grids are not installed";
}

// The same on a grid of ours that spells the datum keywords DATUM_F / DATUM_T and ends with
// an END value of 0: kept by a conversion in every encoding; an extraction still writes its
// own SYSTEM_F, SYSTEM_T and 3.33e+32, byte for byte as before.
TEST(Convert, KeepsDatumKeywordsAndTheEndValue) {
    const fs::path folder = scratchFolder("convert-kept");
    const fs::path plain = folder / "plain.gsb";
    ASSERT_EQ(writeFixtureGrid(plain.string(), FixtureKind::Nested), 0);
    std::string bytes = fileBytes(plain);
    bytes.replace(80, 8, "DATUM_F ");
    bytes.replace(96, 8, "DATUM_T ");
    bytes.replace(bytes.size() - 8, 8, std::string(8, '\0'));
    const fs::path original = folder / "original.gsb";
    writeBytes(original, bytes);
    ASSERT_EQ(convert(original, folder / "middle.asc"), 0);
    const std::string text = fileBytes(folder / "middle.asc");
    EXPECT_NE(text.find("\r\nDATUM_F "), std::string::npos);
    EXPECT_NE(text.find("\r\nDATUM_T "), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 20), "END      0.00e+000\r\n");
    ASSERT_EQ(convert(folder / "middle.asc", folder / "back.gsb"), 0);
    EXPECT_TRUE(fileBytes(folder / "back.gsb") == bytes);
    ASSERT_EQ(convert(original, folder / "big.gsb", ByteOrder::Big), 0);
    ASSERT_EQ(convert(folder / "big.gsb", folder / "little.gsb"), 0);
    EXPECT_TRUE(fileBytes(folder / "little.gsb") == bytes);

    // An extraction of the same grid: the records as this tool has always written them.
    GridFileInfo parent{};
    int code = -1;
    ReadGridFileHeader(utf8Text(original).c_str(), "gsb", &parent, &code);
    ASSERT_EQ(code, 0);
    GridFileInfo newGrid{};
    const fs::path cut = folder / "cut.gsb";
    std::snprintf(newGrid.szFileName, kFileNameSize, "%s", utf8Text(cut).c_str());
    std::snprintf(newGrid.szFileType, kFileTypeSize, "gsb");
    std::FILE* log = scratchStream();
    CGridEngine engine;
    engine.Extract(157.0, 149.0, 37.0, 26.0, &parent, &newGrid, log, &code);
    std::fclose(log);
    FreeGridFileHeader(&parent);
    ASSERT_EQ(code, 0);
    const std::string extracted = fileBytes(cut);
    EXPECT_EQ(extracted.substr(80, 8), "SYSTEM_F");
    EXPECT_EQ(extracted.substr(96, 8), "SYSTEM_T");
    const unsigned char end[] = {0xA6, 0xEB, 0xFA, 0x07, 0x0D, 0x6B, 0xB0, 0x46};
    EXPECT_EQ(extracted.substr(extracted.size() - 8), std::string(end, end + 8));
}
} // namespace
