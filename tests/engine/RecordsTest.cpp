// Byte-exact NTv2 records of both encodings.
#include "FixtureGrids.h"
#include "GridEngine.h"
#include "ShiftRecords.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace {

// A header record for the writers to print. The tests rely on its entries: 0 starts at 36 degrees
// south, 1 is MID01 under TOP01, and 2 has MID01 as its parent.
FixtureGrid nestedRecord(const std::string& gsType = "SECONDS") {
    FixtureGrid record;
    FixtureOptions options;
    options.gsType = gsType;
    fixtureHeader(FixtureKind::Nested, options, "x.gsb", record);
    return record;
}

// The ASCII line that begins with keyword, line end included.
std::string lineOf(const std::string& text, const std::string& keyword) {
    // Takes the first occurrence wherever it stands, so the keyword must not turn up earlier
    // inside another line.
    std::size_t at = text.find(keyword);
    if (at == std::string::npos)
        return "<missing>";
    return text.substr(at, text.find('\n', at) + 1 - at);
}

// The 8 value bytes of the binary record with keyword.
std::string valueOf(const std::string& bytes, const std::string& keyword) {
    // Steps from record to record, so keyword text inside a value is not matched. All eight bytes
    // are compared, which is why callers pad the keyword with blanks, as in "S_LAT   ". The
    // fallback "<missing>" has nine characters and can never equal a real value.
    for (std::size_t at = 0; at + 16 <= bytes.size(); at += 16)
        if (bytes.compare(at, 8, keyword) == 0)
            return bytes.substr(at + 8, 8);
    return "<missing>";
}

// Shifts the bits out lowest byte first, so the expected bytes are little-endian whatever the
// host. For 1.0, whose bits are 0x3FF0000000000000, this gives six zero bytes, then F0 and 3F.
std::string doubleBytes(double v) {
    std::string bytes(8, '\0');
    auto bits = std::bit_cast<std::uint64_t>(v);
    for (int k = 0; k < 8; ++k)
        bytes[static_cast<std::size_t>(k)] = static_cast<char>(bits >> (8 * k));
    return bytes;
}

// The binary value is pinned twice, as literal bytes and as the double 3.33e+32, so neither
// expectation rests on the other. The ASCII form needs a three-digit exponent, where printf in
// common C libraries gives e+32.
TEST(Records, EndRecords) {
    std::string binary = writtenBytes([](std::FILE* f) { return CGridEngine::WriteBinaryEnd(f); });
    EXPECT_EQ(binary, std::string("END     \xA6\xEB\xFA\x07\x0D\x6B\xB0\x46", 16));
    EXPECT_EQ(binary.substr(8), doubleBytes(3.33e+32));
    std::string ascii = writtenBytes([](std::FILE* f) { return CGridEngine::WriteAsciiEnd(f); });
    EXPECT_EQ(ascii, "END      3.33e+032\r\n");
    EXPECT_EQ(ascii.size(), 18u + 2u);
}

// Pins keyword padding, column widths, decimals and line ends at once. Integers are right-aligned,
// NUM_FILE in three columns and GS_COUNT in six; the axes have three decimals and the sub-grid
// angles six.
TEST(Records, AsciiHeaderLines) {
    FixtureGrid record = nestedRecord();
    GridFileInfo* grid = record.grid();
    std::string overview =
        writtenBytes([&](std::FILE* f) { return CGridEngine::WriteAsciiOverview(f, grid); });
    EXPECT_EQ(overview, "NUM_OREC 11\r\nNUM_SREC 11\r\nNUM_FILE  4\r\nGS_TYPE SECONDS \r\n"
                        "VERSION NTv2.0  \r\nSYSTEM_FAGD66   \r\nSYSTEM_TGDA94   \r\n"
                        "MAJOR_F  6378160.000\r\nMINOR_F  6356774.719\r\n"
                        "MAJOR_T  6378137.000\r\nMINOR_T  6356752.314\r\n");
    std::string header = writtenBytes(
        [&](std::FILE* f) { return CGridEngine::WriteAsciiSubGridHeader(f, grid, 1); });
    EXPECT_EQ(header, "SUB_NAMEMID01   \r\nPARENT  TOP01   \r\nCREATED 20240101\r\n"
                      "UPDATED 20240315\r\nS_LAT    -122400.000000\r\nN_LAT    -115200.000000\r\n"
                      "E_LONG   -554400.000000\r\nW_LONG   -547200.000000\r\n"
                      "LAT_INC      600.000000\r\nLONG_INC     600.000000\r\nGS_COUNT   169\r\n");
    // Four text lines of 16 characters, six angle lines of 23 and a count line of 14, each with
    // two more for its line end: 72 + 150 + 16 = 238. A fixed length lets the position of a node
    // be computed from the headers before it.
    EXPECT_EQ(header.size(), 238u);
}

// Checks the same record in binary, where each header is eleven records of 16 bytes. Lengths are
// asserted first, because the substr calls below would throw on an output that is too short.
TEST(Records, BinaryHeaderRecords) {
    FixtureGrid record = nestedRecord();
    GridFileInfo* grid = record.grid();
    std::string overview =
        writtenBytes([&](std::FILE* f) { return CGridEngine::WriteBinaryOverview(f, grid); });
    ASSERT_EQ(overview.size(), 176u);
    // The explicit length is needed: built from the literal alone, the string would end at the
    // first zero byte. The integer takes the low four bytes of the value and zeros fill the other
    // four.
    EXPECT_EQ(overview.substr(0, 16), std::string("NUM_OREC\x0B\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(valueOf(overview, "NUM_FILE"), std::string("\x04\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(valueOf(overview, "GS_TYPE "), "SECONDS ");
    // The file order of the axes differs from the record's.
    EXPECT_EQ(overview.substr(0x70, 8), "MAJOR_F ");
    // 0x80 is the ninth record, directly after MAJOR_F at 0x70, so the two axes of one ellipsoid
    // stand side by side.
    EXPECT_EQ(overview.substr(0x80, 8), "MINOR_F ");
    EXPECT_EQ(valueOf(overview, "MINOR_F "), doubleBytes(6356774.719));
    std::string header = writtenBytes(
        [&](std::FILE* f) { return CGridEngine::WriteBinarySubGridHeader(f, grid, 2); });
    ASSERT_EQ(header.size(), 176u);
    EXPECT_EQ(valueOf(header, "PARENT  "), "MID01   ");
    EXPECT_EQ(valueOf(header, "S_LAT   "), doubleBytes(-33.5 * 3600.0));
    // 0xA9 is 169, the node count of 13 rows by 13 columns.
    EXPECT_EQ(valueOf(header, "GS_COUNT"), std::string("\xA9\0\0\0\0\0\0\0", 8));
}

// The numbers to put into the record and the complete lines expected for them, line ends included.
struct WideCase {
    const char* name;
    std::int32_t numFile;
    std::int32_t gsCount;
    const char* numFileLine;
    const char* gsCountLine;
};

class RecordsWiden : public testing::TestWithParam<WideCase> {};

// A number too wide for its field must be printed whole, making the line longer, and never be cut:
// 1234 in the three columns of NUM_FILE gives "NUM_FILE1234". Only the two numbers are changed,
// not the entries behind them, so such a record suits the header writers but not a walk over its
// sub-grids.
TEST_P(RecordsWiden, WiderIntegerWidensItsField) {
    FixtureGrid record = nestedRecord();
    GridFileInfo* grid = record.grid();
    grid->NUM_FILE = GetParam().numFile;
    grid->pSubGrids[0].GS_COUNT = GetParam().gsCount;
    std::string text = writtenBytes([&](std::FILE* f) {
        return CGridEngine::WriteAsciiOverview(f, grid) &&
               CGridEngine::WriteAsciiSubGridHeader(f, grid, 0);
    });
    EXPECT_EQ(lineOf(text, "NUM_FILE"), GetParam().numFileLine);
    EXPECT_EQ(lineOf(text, "GS_COUNT"), GetParam().gsCountLine);
}

// 999 and 999999 just fill their fields, with no blank after the keyword; the second case is one
// digit wider in each.
INSTANTIATE_TEST_SUITE_P(
    Fields, RecordsWiden,
    testing::Values(WideCase{"fitting", 999, 999999, "NUM_FILE999\r\n", "GS_COUNT999999\r\n"},
                    WideCase{"wide", 1234, 1234567, "NUM_FILE1234\r\n", "GS_COUNT1234567\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// secondsPerUnit divides an angle held in seconds to give the grid's own unit.
struct UnitCase {
    const char* name;
    const char* gsType;
    double secondsPerUnit;
    const char* asciiLine; // the S_LAT line of sub-grid 0 (36 degrees south)
};

class RecordsAngleUnit : public testing::TestWithParam<UnitCase> {};

// Held in seconds, written back in the grid's own unit: a DEGREES grid carrying seconds
// would be wrong by a factor of 3600.
TEST_P(RecordsAngleUnit, SubGridAnglesInTheGridsUnit) {
    FixtureGrid record = nestedRecord(GetParam().gsType);
    GridFileInfo* grid = record.grid();
    std::string binary = writtenBytes(
        [&](std::FILE* f) { return CGridEngine::WriteBinarySubGridHeader(f, grid, 0); });
    // Compared bit for bit, so the factor in the table must give the very same quotient as the
    // engine's, which matters most for radians. In minutes the values are -129600 / 60 = -2160 and
    // 1800 / 60 = 30.
    EXPECT_EQ(valueOf(binary, "S_LAT   "), doubleBytes(-129600.0 / GetParam().secondsPerUnit));
    EXPECT_EQ(valueOf(binary, "LAT_INC "), doubleBytes(1800.0 / GetParam().secondsPerUnit));
    std::string ascii = writtenBytes(
        [&](std::FILE* f) { return CGridEngine::WriteAsciiSubGridHeader(f, grid, 0); });
    EXPECT_EQ(lineOf(ascii, "S_LAT"), GetParam().asciiLine);
    // Overview values are never converted.
    std::string overview =
        writtenBytes([&](std::FILE* f) { return CGridEngine::WriteAsciiOverview(f, grid); });
    EXPECT_EQ(lineOf(overview, "MAJOR_F"), "MAJOR_F  6378160.000\r\n");
}

// One angle in four units: 129600 seconds are 2160 minutes, 36 degrees or about 0.628319 radians.
// The number keeps its 15 columns and six decimals in each, so the unit does not change the line's
// length.
INSTANTIATE_TEST_SUITE_P(
    Units, RecordsAngleUnit,
    testing::Values(UnitCase{"seconds", "SECONDS", 1.0, "S_LAT    -129600.000000\r\n"},
                    UnitCase{"radians", "RADIANS", 206264.80624708277,
                             "S_LAT         -0.628319\r\n"},
                    UnitCase{"minutes", "MINUTES", 60.0, "S_LAT      -2160.000000\r\n"},
                    UnitCase{"degrees", "DEGREES", 3600.0, "S_LAT        -36.000000\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The inputs are exact in binary, so no rounding blurs the expected bytes or digits. In binary
// each float is stored lowest byte first: 1.0 is 0x3F800000 and appears as 00 00 80 3F. In ASCII,
// 123.500000 fills its ten columns and follows the value before it without a blank.
TEST(Records, ShiftRecordsBothEncodings) {
    std::string binary = writtenBytes(
        [](std::FILE* f) { return CGridEngine::WriteBinaryShift(f, 1.0f, -2.0f, 0.5f, 0.0f); });
    EXPECT_EQ(binary,
              std::string("\x00\x00\x80\x3F\x00\x00\x00\xC0\x00\x00\x00\x3F\x00\x00\x00\x00", 16));
    std::string ascii = writtenBytes([](std::FILE* f) {
        const float values[4] = {1.25f, -0.5f, 123.5f, -99.25f};
        return writeAsciiShift(f, values);
    });
    EXPECT_EQ(ascii, "  1.250000 -0.500000123.500000-99.250000\r\n");
}

// For a failing code the values are left empty and are not compared.
struct ReadCase {
    const char* name;
    std::string bytes;
    int code;
    float values[4];
};

class RecordsReadAscii : public testing::TestWithParam<ReadCase> {};

TEST_P(RecordsReadAscii, ReadsOneLine) {
    std::FILE* f = streamOf(GetParam().bytes);
    ASSERT_NE(f, nullptr);
    // No case expects -1, so a reader that reports success without storing a value is caught.
    float v[4] = {-1, -1, -1, -1};
    EXPECT_EQ(readAsciiShift(f, v), GetParam().code);
    if (GetParam().code == kSuccess) {
        // Exact equality is intended: the reader must arrive at the same float as the compiler
        // does for the literal.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(v[k], GetParam().values[k]) << "value " << k;
    }
    std::fclose(f);
}

// The accepted lines cover fixed columns, free spacing and either line end. The refused ones must
// not yield a plausible result: -1.5000x0 may not be read as -1.5, and a blank column may not let
// the next value move into its place. The overlong line fails although its four numbers are valid.
INSTANTIATE_TEST_SUITE_P(
    Lines, RecordsReadAscii,
    testing::Values(
        ReadCase{"ownLayout",
                 "  0.123456 -1.500000  0.010000  0.020000\r\n",
                 0,
                 {0.123456f, -1.5f, 0.01f, 0.02f}},
        // Values of 100 or more fill their column and touch the value before them.
        ReadCase{"wideColumns",
                 "123.456789-99.123456100.000001  0.000002\r\n",
                 0,
                 {123.456789f, -99.123456f, 100.000001f, 0.000002f}},
        ReadCase{"lineFeedOnly",
                 "  0.123456 -1.500000  0.010000  0.020000\n",
                 0,
                 {0.123456f, -1.5f, 0.01f, 0.02f}},
        ReadCase{"otherSpacing", "0.5 1.5\t2.5   3.5\r\n", 0, {0.5f, 1.5f, 2.5f, 3.5f}},
        ReadCase{"lastLineWithoutEnd", "1 2 3 4", 0, {1, 2, 3, 4}},
        ReadCase{"threeNumbers", "0.5 1.5 2.5\r\n", kAsciiShiftReadFailed, {}},
        ReadCase{"textInColumn",
                 "  0.123456 -1.5000x0  0.010000  0.020000\r\n",
                 kAsciiShiftReadFailed,
                 {}},
        ReadCase{"blankColumn",
                 "  0.123456            0.010000  0.020000\r\n",
                 kAsciiShiftReadFailed,
                 {}},
        ReadCase{"endOfFile", "", kAsciiShiftReadFailed, {}},
        ReadCase{"overlong", std::string(150, ' ') + "1 2 3 4\r\n", kAsciiShiftReadFailed, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The 22 bytes are one full record of 16 and the start of a second. The first read must take
// exactly 16 for the second to meet the short remainder.
TEST(Records, ReadBinaryShift) {
    std::FILE* f =
        streamOf(std::string("\x00\x00\x80\x3F\x00\x00\x00\xC0\x00\x00\x00\x3F\x00\x00\x00\x00"
                             "\x00\x00\x80\x3F\x00\x00",
                             22));
    ASSERT_NE(f, nullptr);
    float v[4];
    EXPECT_EQ(readBinaryShift(f, v), kSuccess);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], -2.0f);
    EXPECT_EQ(v[2], 0.5f);
    EXPECT_EQ(v[3], 0.0f);
    // Six bytes left: one whole value, then a short one.
    EXPECT_EQ(readBinaryShift(f, v), kBinaryShiftReadFailed);
    std::fclose(f);
}

} // namespace
