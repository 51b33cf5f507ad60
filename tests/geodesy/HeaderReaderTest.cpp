/*
 * Writes small grid files from an in-memory fixture, reads their headers back through the library
 * and compares the record field by field. Most tests start from the same nested grid, a parent
 * with one child, and alter one thing in the fixture or in its bytes, so a difference in the
 * result points at that one change. Accepted variants go through a shared check of the nested
 * grid, while refused ones must give a particular code and leave the record without a table. The
 * last tests read grids installed with proj-data and skip when those are absent. A test owns its
 * records and its own fixture folder, so the tests do not depend on the order they run in.
 */
#include "Geodesy.h"
#include "NtV2Fixture.h"
#include "ResultCodes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;
using namespace byte_fixture;

namespace {
// 180 × 3600 / π, the number of arc seconds in one radian.
constexpr double kArcSecondsPerRadian = 206264.80624708277;

// Gives each test a folder name of its own. Names of parameterised tests contain slashes, which
// would otherwise split the name into nested folders, so everything but letters and digits becomes
// an underscore.
std::string currentTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// A zero-filled record as the front ends allocate it, released through the library.
struct Record {
    // The braces zero the record, so the first read finds no earlier table in it to release.
    GridFileInfo info{};
    ~Record() { FreeGridFileHeader(&info); }
};

// The result starts at 99, so a reader that returned without setting a code would not pass for a
// success.
int readHeader(const std::string& path, const char* type, GridFileInfo& info) {
    int result = 99;
    ReadGridFileHeader(path.c_str(), type, &info, &result);
    return result;
}

// Takes the field at its full width rather than up to a terminator, so the blank padding is part
// of the comparison.
std::string held(const char* field) {
    return std::string(field, kNameSize);
}
// Builds the counterpart of a held field: the text cut or blank-filled to eight characters, as in
// "AGD66" followed by three blanks. The terminator that snprintf writes lies within the returned
// bytes, so the held field must end in the same way to match.
std::string padded(const std::string& text) {
    char field[kNameSize];
    std::snprintf(field, sizeof field, "%-8.8s", text.c_str());
    return std::string(field, kNameSize);
}

// The fixture's nested grid as every layout must deliver it.
void expectNestedGrid(const GridFileInfo& info) {
    // These two asserts are fatal because the table is indexed below. They leave this helper only,
    // and the calling test then goes on with its next statement.
    ASSERT_EQ(info.NUM_FILE, 2);
    ASSERT_NE(info.pSubGrids, nullptr);
    EXPECT_EQ(info.NUM_OREC, 11);
    EXPECT_EQ(info.NUM_SREC, 11);
    EXPECT_EQ(held(info.VERSION), padded("NTv2.0"));
    EXPECT_EQ(held(info.SYSTEM_F), padded("AGD66"));
    EXPECT_EQ(held(info.SYSTEM_T), padded("GDA94"));
    // Held in the record's own order, not the file's.
    EXPECT_DOUBLE_EQ(info.MAJOR_F, 6378160.0);
    // The four axes all differ, so a swap of from and to, or of major and minor, cannot pass
    // unseen.
    EXPECT_DOUBLE_EQ(info.MAJOR_T, 6378137.0);
    EXPECT_DOUBLE_EQ(info.MINOR_F, 6356774.719);
    EXPECT_DOUBLE_EQ(info.MINOR_T, 6356752.314);
    // The count follows from the limits: (151200 - 118800) / 3600 + 1 = 10 rows and (540000 -
    // 525600) / 3600 + 1 = 5 columns, hence 50 nodes.
    const SubGridInfo& top = info.pSubGrids[0];
    EXPECT_EQ(held(top.SUB_NAME), padded("PARENT01"));
    EXPECT_TRUE(sameName(top.PARENT, kTopLevelParent));
    EXPECT_EQ(held(top.CREATED), padded("19990101"));
    EXPECT_EQ(held(top.UPDATED), padded("19990102"));
    EXPECT_NEAR(top.S_LAT, -151200, 1e-6);
    EXPECT_NEAR(top.N_LAT, -118800, 1e-6);
    EXPECT_NEAR(top.E_LONG, -540000, 1e-6);
    EXPECT_NEAR(top.W_LONG, -525600, 1e-6);
    EXPECT_NEAR(top.LAT_INC, 3600, 1e-6);
    EXPECT_NEAR(top.LONG_INC, 3600, 1e-6);
    EXPECT_EQ(top.GS_COUNT, 50);
    // The child spans 3600 seconds each way at intervals of 1800, so it has 3 × 3 = 9 nodes. Its
    // values differ from the parent's, which shows that the second entry was filled from its own
    // header.
    const SubGridInfo& child = info.pSubGrids[1];
    EXPECT_EQ(held(child.SUB_NAME), padded("CHILD001"));
    EXPECT_EQ(held(child.PARENT), padded("PARENT01"));
    EXPECT_NEAR(child.S_LAT, -144000, 1e-6);
    EXPECT_NEAR(child.LONG_INC, 1800, 1e-6);
    EXPECT_EQ(child.GS_COUNT, 9);
}

// Binary shift record k (from 1) of a sub-grid, as the fixture writes it.
void expectBinaryShift(const std::string& bytes, std::int64_t offset, int k) {
    // A record is four 4-byte floats. The bound is fatal because the copy below would otherwise
    // read past the end of the bytes.
    ASSERT_LE(offset + 16, static_cast<std::int64_t>(bytes.size()));
    float values[4];
    std::memcpy(values, bytes.data() + offset, sizeof values);
    // Exact comparison works because multiples of 0.25 have an exact float form. The value names
    // the record: k = 9 gives 2.0, so an offset that is one record out gives 1.75 or 2.25 instead.
    EXPECT_EQ(values[0], 0.25f * (k - 1));
    EXPECT_EQ(values[1], -0.5f);
}

// Four fields of ten characters plus CR LF make 42 bytes. For k = 5 the line begins with "
// 1.000000 -0.500000".
std::string asciiShiftLine(int k) {
    char line[64];
    std::snprintf(line, sizeof line, "%10.6f%10.6f%10.6f%10.6f\r\n", 0.25 * (k - 1), -0.5, 0.01,
                  0.02);
    return line;
}

// --- layouts ---------------------------------------------------------------------------------

TEST(HeaderReader, ReadsCurrentBinaryLayout) {
    std::string bytes = gsbBytes(nestedGrid());
    std::string path = writeFixture(fixtureFolder(currentTest()) / "nested.gsb", bytes);
    Record r;
    ASSERT_EQ(readHeader(path, "gsb", r.info), 0);
    expectNestedGrid(r.info);
    EXPECT_EQ(held(r.info.GS_TYPE), padded("SECONDS"));
    // 176-byte overview and sub-grid headers, 16-byte records.
    EXPECT_EQ(r.info.pSubGrids[0].lBinaryOffset, 352);
    // The parent's 50 records and the child's own header lie between the two offsets: 352 + 800 +
    // 176 = 1328.
    EXPECT_EQ(r.info.pSubGrids[1].lBinaryOffset, 352 + 50 * 16 + 176);
    expectBinaryShift(bytes, r.info.pSubGrids[0].lBinaryOffset, 1);
    // The ninth and last record of the child begins 8 × 16 = 128 bytes after its first, so this
    // checks the far end of the table as well as its start.
    expectBinaryShift(bytes, r.info.pSubGrids[1].lBinaryOffset + 8 * 16, 9);
    EXPECT_STREQ(r.info.szFileName, path.c_str());
    EXPECT_STREQ(r.info.szFileType, "gsb");
}

// The obsolete layout gives its own result code, yet the record must be filled as completely as
// for the current one. The upper-case type shows that the case of the extension does not matter.
TEST(HeaderReader, ReadsObsoleteLayoutAndSaysSo) {
    std::string bytes = gsbBytes(nestedGrid(), /*obsolete=*/true);
    std::string path = writeFixture(fixtureFolder(currentTest()) / "old.GSB", bytes);
    Record r;
    ASSERT_EQ(readHeader(path, "GSB", r.info), kObsoleteFormat);
    expectNestedGrid(r.info);
    // Integer records are 12 bytes: 164-byte overview, 172-byte sub-grid headers.
    EXPECT_EQ(r.info.pSubGrids[0].lBinaryOffset, 164 + 172);
    // Each integer record is 4 bytes shorter than in the current layout. The overview has three of
    // them and a sub-grid header has one, which gives 176 - 12 = 164 and 176 - 4 = 172. The
    // child's shifts therefore begin at 336 + 800 + 172 = 1308.
    EXPECT_EQ(r.info.pSubGrids[1].lBinaryOffset, 164 + 172 + 50 * 16 + 172);
    expectBinaryShift(bytes, r.info.pSubGrids[1].lBinaryOffset, 1);
}

TEST(HeaderReader, ReadsAsciiLayout) {
    std::string text = ascText(nestedGrid());
    std::string path = writeFixture(fixtureFolder(currentTest()) / "nested.asc", text);
    Record r;
    ASSERT_EQ(readHeader(path, "Asc", r.info), 0);
    expectNestedGrid(r.info);
    for (int i = 0; i < 2; ++i) {
        const SubGridInfo& g = r.info.pSubGrids[i];
        // The start is a byte offset into the file, CR LF included. Checking the first and the
        // last line proves the fixed stride of 42 bytes: the parent's last line begins 49 × 42 =
        // 2058 bytes after its first.
        EXPECT_EQ(text.substr(g.posAsciiStart, 42), asciiShiftLine(1)) << i;
        EXPECT_EQ(text.substr(g.posAsciiStart + (g.GS_COUNT - 1) * 42, 42),
                  asciiShiftLine(g.GS_COUNT))
            << i;
    }
}

// Six sub-grid angles come back in seconds whatever unit the file uses.
struct UnitCase {
    const char* name;
    const char* gsType;
    // Divides the fixture's seconds on writing and scales the allowed error on reading.
    double secondsPerUnit;
    bool ascii;
};

// Lets gtest print the case by name. It is found by argument-dependent lookup, so it has to stay
// in the namespace of the type.
void PrintTo(const UnitCase& c, std::ostream* os) {
    *os << c.name;
}

class HeaderUnits : public ::testing::TestWithParam<UnitCase> {};

TEST_P(HeaderUnits, ConvertsAnglesToSeconds) {
    const UnitCase& c = GetParam();
    FixtureGrid grid = nestedGrid();
    grid.gsType = c.gsType;
    // The fixture is in seconds, so its angles are first brought into the file's unit; for degrees
    // a south limit of -144000 becomes -40. The reader has to undo exactly this division.
    for (FixtureSubGrid& g : grid.subGrids)
        for (double* a : {&g.south, &g.north, &g.east, &g.west, &g.latInc, &g.longInc})
            *a /= c.secondsPerUnit;
    fs::path dir = fixtureFolder(currentTest());
    std::string path = c.ascii ? writeFixture(dir / "unit.asc", ascText(grid))
                               : writeFixture(dir / "unit.gsb", gsbBytes(grid));
    Record r;
    ASSERT_EQ(readHeader(path, c.ascii ? "asc" : "gsb", r.info), 0);
    EXPECT_EQ(held(r.info.GS_TYPE), padded(c.gsType));
    // Six decimals of a radian are 0.2 seconds; the binary doubles are exact.
    const double tolerance = c.ascii ? 0.5e-6 * c.secondsPerUnit : 1e-6;
    // The child has the smaller intervals, where rounding weighs most. In ASCII radians 1800
    // seconds is written as 0.008727, which reads back as about 1800.07, and the header must still
    // be accepted with its 9 nodes.
    const SubGridInfo& g = r.info.pSubGrids[1];
    EXPECT_NEAR(g.S_LAT, -144000, tolerance);
    EXPECT_NEAR(g.N_LAT, -140400, tolerance);
    EXPECT_NEAR(g.E_LONG, -532800, tolerance);
    EXPECT_NEAR(g.W_LONG, -529200, tolerance);
    EXPECT_NEAR(g.LAT_INC, 1800, tolerance);
    EXPECT_NEAR(g.LONG_INC, 1800, tolerance);
    EXPECT_EQ(g.GS_COUNT, 9);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeaderUnits,
    ::testing::Values(UnitCase{"RadiansBinary", "RADIANS", kArcSecondsPerRadian, false},
                      UnitCase{"RadiansAscii", "RADIANS", kArcSecondsPerRadian, true},
                      UnitCase{"DegreesBinary", "DEGREES", 3600.0, false},
                      UnitCase{"MinutesAscii", "MINUTES", 60.0, true},
                      UnitCase{"SecondsBinary", "SECONDS", 1.0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Header lines as other tools write them; the shift lines stay 42 bytes.
struct SpacingCase {
    const char* name;
    // A plain function pointer, which the table's lambdas convert to because they capture nothing.
    std::string (*edit)(const std::string& line);
};

void PrintTo(const SpacingCase& c, std::ostream* os) {
    *os << c.name;
}

class AsciiSpacing : public ::testing::TestWithParam<SpacingCase> {};

// Applies the edit to header lines only. A line is taken for a shift line when it has 40
// characters once CR LF is gone, so a header line of that length would pass through unedited. The
// edited lines change length, which moves every shift line after them.
std::string editHeaderLines(const std::string& text, std::string (*edit)(const std::string&)) {
    std::string out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline has already removed the LF, so the last character left is the CR. Both are put
        // back below, since the reader refuses files with LF alone.
        line.pop_back(); // CR
        out += (line.size() == 40 ? line : edit(line)) + "\r\n";
    }
    return out;
}

TEST_P(AsciiSpacing, ReadsTheSameHeader) {
    std::string text = editHeaderLines(ascText(nestedGrid()), GetParam().edit);
    std::string path = writeFixture(fixtureFolder(currentTest()) / "spaced.asc", text);
    Record r;
    ASSERT_EQ(readHeader(path, "asc", r.info), 0) << text.substr(0, 400);
    expectNestedGrid(r.info);
    const SubGridInfo& g = r.info.pSubGrids[1];
    // The edits change the number of bytes ahead of the shifts, so the offset must come from the
    // lines as they were read, not from a nominal header length.
    EXPECT_EQ(text.substr(g.posAsciiStart, 42), asciiShiftLine(1));
}

// Rewrites the space between keyword and value and leaves both texts alone. With a gap of one
// blank, "LAT_INC     1800.000000" becomes "LAT_INC 1800.000000".
std::string keywordThenBlanks(const std::string& line, const std::string& gap) {
    // Keywords fill eight columns, except END with three. substr throws when it starts past the
    // end of the line, so a short END line could not be cut at column eight.
    std::size_t keyword = line.rfind("END", 0) == 0 ? 3 : 8;
    std::string head = line.substr(0, keyword);
    std::string value = line.substr(keyword);
    while (!head.empty() && head.back() == ' ')
        head.pop_back();
    // A line without a value keeps its keyword and the gap, and nothing after them.
    std::size_t start = value.find_first_not_of(' ');
    return head + gap + (start == std::string::npos ? "" : value.substr(start));
}

INSTANTIATE_TEST_SUITE_P(
    Table, AsciiSpacing,
    ::testing::Values(
        SpacingCase{"LowerCaseKeywords",
                    [](const std::string& l) {
                        // Only the eight keyword columns change case. The values must stay as they
                        // are, because names such as CHILD001 are compared exactly afterwards.
                        std::string s = l;
                        for (std::size_t i = 0; i < 8 && i < s.size(); ++i)
                            s[i] =
                                static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
                        return s;
                    }},
        SpacingCase{"OneBlank", [](const std::string& l) { return keywordThenBlanks(l, " "); }},
        SpacingCase{"ManyBlanks",
                    [](const std::string& l) { return keywordThenBlanks(l, "      "); }},
        SpacingCase{"Tab", [](const std::string& l) { return keywordThenBlanks(l, "\t"); }},
        SpacingCase{"TrailingBlanks", [](const std::string& l) { return l + "   \t "; }},
        SpacingCase{"DatumKeywords",
                    [](const std::string& l) {
                        // "SYSTEM_F" and "DATUM_F " both fill eight columns, so the value keeps
                        // its place in the line.
                        if (l.rfind("SYSTEM_", 0) == 0)
                            return "DATUM_" + l.substr(7, 1) + " " + l.substr(8);
                        return l;
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- refusals --------------------------------------------------------------------------------

enum class Target { File, NoFile, Folder, LongPath };

// One file to be refused and the code expected for it. The bytes function may be null when the
// target is not a file, because it is called for that target alone.
struct RefusalCase {
    const char* name;
    std::string (*bytes)();
    const char* type;
    int code;
    Target target = Target::File;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class HeaderRefusals : public ::testing::TestWithParam<RefusalCase> {};

// Edits the child and leaves the parent valid, so a reader that checked only the first sub-grid
// would accept the file.
FixtureGrid withChild(void (*edit)(FixtureSubGrid&)) {
    FixtureGrid grid = nestedGrid();
    edit(grid.subGrids[1]);
    return grid;
}

// Replaces the last occurrence, which for texts found in both sub-grids is the child's. If the
// text is absent, replace throws out_of_range, so a case whose pattern no longer matches the
// fixture fails instead of testing an unchanged file. A replacement of another length moves all
// the bytes after it.
std::string replaced(std::string bytes, const std::string& from, const std::string& to) {
    bytes.replace(bytes.rfind(from), from.size(), to);
    return bytes;
}

TEST_P(HeaderRefusals, RefusesWithCode) {
    const RefusalCase& c = GetParam();
    fs::path dir = fixtureFolder(currentTest());
    // An empty type leaves a name that ends in a dot, so it shows no extension either.
    std::string path = (dir / (std::string("grid.") + c.type)).string();
    if (c.target == Target::File)
        writeFixture(path, c.bytes());
    // Nothing has been written for this target; the folder itself is passed as the grid.
    if (c.target == Target::Folder)
        path = dir.string();
    if (c.target == Target::LongPath)
        path = (dir / std::string(600, 'x')).string() + ".gsb";
    Record r;
    ASSERT_EQ(readHeader(path, c.type, r.info), c.code);
    // A refusal must not leave a half-read table or a count behind, since callers walk the table
    // by that count.
    EXPECT_EQ(r.info.pSubGrids, nullptr);
    EXPECT_EQ(r.info.NUM_FILE, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HeaderRefusals,
    ::testing::Values(
        RefusalCase{"MissingFile", nullptr, "gsb", kInputNotOpened, Target::NoFile},
        RefusalCase{"Folder", nullptr, "gsb", kInputNotOpened, Target::Folder},
        RefusalCase{"PathTooLong", nullptr, "gsb", kFileNameTooLong, Target::LongPath},
        // Neither the content nor the name shows an encoding.
        RefusalCase{"NoGridUnderAnotherExtension", [] { return std::string("not a grid\n"); },
                    "grd", kInputTypeUnsupported},
        RefusalCase{"NoGridWithoutExtension", [] { return std::string("not a grid\n"); }, "",
                    kInputTypeUnsupported},
        // The obsolete layout was never written big-endian: no reader knows such a file.
        RefusalCase{"BigEndianObsolete", [] { return gsbBytes(nestedGrid(), true, true); },
                    "gsb", kInputTypeUnsupported},
        RefusalCase{"EmptyFile", [] { return std::string(); }, "gsb", kGridCorrupt},
        // No encoding in the first bytes: the reader the name asks for says what is wrong.
        RefusalCase{"NoGridNamedBinary", [] { return std::string("not a grid\n"); }, "gsb",
                    kGridCorrupt},
        RefusalCase{"NoGridNamedAscii", [] { return std::string(64, '\x01'); }, "asc",
                    kGridCorrupt},
        RefusalCase{"CutInOverview", [] { return gsbBytes(nestedGrid()).substr(0, 100); }, "gsb",
                    kGridCorrupt},
        RefusalCase{"CutInSubGridHeader",
                    [] {
                        // The count is set to the 9 that the limits give, so the cut is the only
                        // thing wrong with the file.
                        FixtureGrid g = nestedGrid();
                        g.subGrids[1].count = 9;
                        // 352 bytes reach the parent's first shift and 800 cover its 50 records,
                        // so the file ends 100 bytes into the child's 176-byte header.
                        return gsbBytes(g).substr(0, 352 + 800 + 100);
                    },
                    "gsb", kGridCorrupt},
        RefusalCase{"CutInShiftRecords",
                    [] {
                        FixtureGrid g = nestedGrid();
                        g.shiftsWritten = 8;
                        // The 16-byte end record has to go as well, since it would fill the room
                        // of one missing shift record and hide the cut from a check of the length.
                        g.endRecord = false;
                        return gsbBytes(g);
                    },
                    "gsb", kGridCorrupt},
        RefusalCase{"CountNotRowsTimesColumns",
                    [] { return gsbBytes(withChild([](FixtureSubGrid& g) { g.count = 8; })); },
                    "gsb", kGridHasErrors},
        RefusalCase{"ZeroInterval",
                    [] {
                        // The count stays at the child's usual 9, so the interval is the only
                        // value out of order. Dividing the span by it would give no usable number
                        // of rows.
                        return gsbBytes(withChild([](FixtureSubGrid& g) {
                            g.latInc = 0;
                            g.count = 9;
                        }));
                    },
                    "gsb", kGridHasErrors},
        RefusalCase{"NegativeInterval",
                    [] {
                        // A span of 3600 over -1800 would give -2 steps, hence -1 columns.
                        return gsbBytes(withChild([](FixtureSubGrid& g) {
                            g.longInc = -1800;
                            g.count = 9;
                        }));
                    },
                    "gsb", kGridHasErrors},
        RefusalCase{"SouthNotBelowNorth",
                    [] {
                        // One row of three columns makes 3 nodes, so the count agrees with the
                        // limits and only the order of south and north can cause the refusal.
                        return gsbBytes(withChild([](FixtureSubGrid& g) {
                            g.south = g.north;
                            g.count = 3;
                        }));
                    },
                    "gsb", kGridHasErrors},
        RefusalCase{"EastNotBelowWest",
                    [] {
                        // Longitudes are positive west, so east must be the smaller number; after
                        // the swap the span is -3600.
                        return gsbBytes(withChild([](FixtureSubGrid& g) {
                            std::swap(g.east, g.west);
                            g.count = 9;
                        }));
                    },
                    "gsb", kGridHasErrors},
        RefusalCase{"LimitOffTheLattice",
                    [] {
                        // 3600.01 / 1800 is just above 2 steps, which rounds to the 3 rows that
                        // the count of 9 allows. Only a check that the step number is whole finds
                        // this.
                        return gsbBytes(withChild([](FixtureSubGrid& g) {
                            g.north += 0.01;
                            g.count = 9;
                        }));
                    },
                    "gsb", kGridHasErrors},
        RefusalCase{"NotANumberLimit",
                    [] {
                        // Every ordered comparison with NaN is false, so a test that only looks
                        // for east not below west would have to be written with care to catch it.
                        return gsbBytes(withChild([](FixtureSubGrid& g) {
                            g.west = std::nan("");
                            g.count = 9;
                        }));
                    },
                    "gsb", kGridHasErrors},
        RefusalCase{"DroppedEntryName",
                    [] { return gsbBytes(withChild([](FixtureSubGrid& g) { g.name = "NULL"; })); },
                    "gsb", kReservedSubGridName},
        RefusalCase{"TopLevelMarkAsName",
                    [] { return gsbBytes(withChild([](FixtureSubGrid& g) { g.name = "NONE"; })); },
                    "gsb", kReservedSubGridName},
        RefusalCase{"HugeNumFile",
                    [] {
                        // The largest positive 32-bit integer. The file is about 1.5 kB, so the
                        // count cannot be true, and adding to it or multiplying it by a record
                        // size would overflow 32 bits.
                        FixtureGrid g = nestedGrid();
                        g.numFile = 0x7fffffff;
                        return gsbBytes(g);
                    },
                    "gsb", kGridCorrupt},
        RefusalCase{"ZeroNumFile",
                    [] {
                        FixtureGrid g = nestedGrid();
                        g.numFile = 0;
                        return gsbBytes(g);
                    },
                    "gsb", kGridCorrupt},
        RefusalCase{"NumFileCountsTooFew",
                    [] {
                        // The file still holds two sub-grids, so after the parent's 50 records the
                        // child's header stands where the end record belongs.
                        FixtureGrid g = nestedGrid();
                        g.numFile = 1;
                        return gsbBytes(g);
                    },
                    "gsb", kGridCorrupt},
        RefusalCase{"NumOrecNotEleven",
                    [] {
                        FixtureGrid g = nestedGrid();
                        g.numOrec = 12;
                        return gsbBytes(g);
                    },
                    "gsb", kGridCorrupt},
        RefusalCase{"BadKeyword",
                    [] { return replaced(gsbBytes(nestedGrid()), "LAT_INC ", "LAT_INX "); }, "gsb",
                    kGridCorrupt},
        RefusalCase{"ObsoleteCutInShiftRecords",
                    [] {
                        // A cut file in the obsolete layout must give the refusal, not the code
                        // that merely reports the old layout.
                        FixtureGrid g = nestedGrid();
                        g.shiftsWritten = 8;
                        g.endRecord = false;
                        return gsbBytes(g, true);
                    },
                    "gsb", kGridCorrupt},
        RefusalCase{"AsciiLfOnly", [] { return ascText(nestedGrid(), "\n"); }, "asc",
                    kGridHasErrors},
        RefusalCase{"AsciiWidenedShiftValue",
                    [] {
                        // The fifth shift line of the child grows by 3 bytes to 45, so every line
                        // after it starts off the 42-byte stride.
                        return replaced(ascText(nestedGrid()), "  1.000000 -0.500000",
                                        "  1000.000000 -0.500000");
                    },
                    "asc", kGridHasErrors},
        RefusalCase{"AsciiShiftLinesOfMixedLength",
                    [] {
                        // 41 + 43 bytes: later records land right again, these two do not.
                        std::string text = ascText(nestedGrid());
                        // The child's second line grows by one byte and its first then loses one.
                        // The block keeps its 9 × 42 = 378 bytes, so neither the file's length nor
                        // the position of END gives the fault away.
                        text = replaced(text, "  0.250000 -0.500000", "   0.250000 -0.500000");
                        return replaced(text, "  0.000000 -0.500000", " 0.000000 -0.500000");
                    },
                    "asc", kGridHasErrors},
        RefusalCase{"AsciiMissingEnd",
                    [] {
                        // All the shift lines are there; the file lacks nothing but its closing
                        // line.
                        FixtureGrid g = nestedGrid();
                        g.endRecord = false;
                        return ascText(g);
                    },
                    "asc", kGridCorrupt},
        RefusalCase{"AsciiCutInShiftLines",
                    [] {
                        FixtureGrid g = nestedGrid();
                        g.shiftsWritten = 8;
                        g.endRecord = false;
                        return ascText(g);
                    },
                    "asc", kGridCorrupt},
        RefusalCase{"AsciiMissingKeyword",
                    [] { return replaced(ascText(nestedGrid()), "PARENT  NONE    \r\n", ""); },
                    "asc", kGridCorrupt},
        RefusalCase{"AsciiNotANumber",
                    [] {
                        // A number parser that stops at the first foreign character would return
                        // 1800 here, the right value, so the rest of the field has to be checked
                        // too. The length is unchanged and no later line moves.
                        return replaced(ascText(nestedGrid()), "LAT_INC     1800.000000",
                                        "LAT_INC     1800.0x0000");
                    },
                    "asc", kGridHasErrors},
        RefusalCase{"AsciiNameTooLong",
                    [] { return replaced(ascText(nestedGrid()), "CHILD001", "CHILD0001"); }, "asc",
                    kGridHasErrors},
        RefusalCase{"AsciiCountNotRowsTimesColumns",
                    [] { return ascText(withChild([](FixtureSubGrid& g) { g.count = 8; })); },
                    "asc", kGridHasErrors},
        RefusalCase{"AsciiDroppedEntryName",
                    [] { return ascText(withChild([](FixtureSubGrid& g) { g.name = "NULL"; })); },
                    "asc", kReservedSubGridName},
        RefusalCase{"AsciiHugeNumFile",
                    [] {
                        // Still fits a signed 32-bit integer, so the number parses and the refusal
                        // has to come from comparing it with the file.
                        FixtureGrid g = nestedGrid();
                        g.numFile = 2000000000;
                        return ascText(g);
                    },
                    "asc", kGridCorrupt}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the content decides the encoding ----------------------------------------------------------

struct ContentCase {
    const char* name;
    bool ascii;         // the content written
    const char* type;   // the name's extension, passed as the type
    const char* held;   // szFileType after the read
};

class ContentDecides : public ::testing::TestWithParam<ContentCase> {};

// The name's extension and the content may disagree here; the bytes must win, and the record must
// then name the encoding that was really read.
TEST_P(ContentDecides, ReadsTheEncodingTheBytesShow) {
    const ContentCase& c = GetParam();
    fs::path dir = fixtureFolder(currentTest());
    // Without a type the name has no dot at all, unlike the refusal cases, which keep it.
    const std::string name = c.type[0] != '\0' ? std::string("grid.") + c.type : "grid";
    const std::string path = writeFixture(dir / name, c.ascii ? ascText(nestedGrid())
                                                              : gsbBytes(nestedGrid()));
    Record r;
    ASSERT_EQ(readHeader(path, c.type, r.info), 0);
    expectNestedGrid(r.info);
    EXPECT_STREQ(r.info.szFileType, c.held);
    // Every later reader of the record follows the encoding it names.
    const bool asciiOffsets = r.info.pSubGrids[0].posAsciiStart > 0;
    EXPECT_EQ(asciiOffsets, c.ascii);
}

// An extension that fits the content is held as it was passed, letter case included, as in "GSB"
// or "Asc". One that does not fit, is too long or is empty gives way to lower-case "gsb" or "asc".
INSTANTIATE_TEST_SUITE_P(
    Table, ContentDecides,
    ::testing::Values(ContentCase{"BinaryNamedGsb", false, "GSB", "GSB"},
                      ContentCase{"BinaryNamedAsc", false, "asc", "gsb"},
                      ContentCase{"BinaryNamedOtherwise", false, "grd", "gsb"},
                      ContentCase{"BinaryWithLongExtension", false, "gsbx", "gsb"},
                      ContentCase{"BinaryWithoutExtension", false, "", "gsb"},
                      ContentCase{"AsciiNamedGsb", true, "gsb", "asc"},
                      ContentCase{"AsciiNamedOtherwise", true, "txt", "asc"},
                      ContentCase{"AsciiNamedAsc", true, "Asc", "Asc"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the record ------------------------------------------------------------------------------

TEST(HeaderReader, TakesPathAndTypeFromTheRecordItself) {
    fs::path dir = fixtureFolder(currentTest());
    std::string path = writeFixture(dir / "nested.gsb", gsbBytes(nestedGrid()));
    Record r;
    // Path and type are placed in the record that the reader is about to fill, so the arguments
    // alias its own fields. A reader that cleared the record before using them would lose the path
    // and fail to open the file.
    std::snprintf(r.info.szFileName, sizeof r.info.szFileName, "%s", path.c_str());
    std::snprintf(r.info.szFileType, sizeof r.info.szFileType, "GSB");
    int result = 99;
    ReadGridFileHeader(r.info.szFileName, r.info.szFileType, &r.info, &result);
    ASSERT_EQ(result, 0);
    expectNestedGrid(r.info);
    EXPECT_STREQ(r.info.szFileName, path.c_str());
    EXPECT_STREQ(r.info.szFileType, "GSB");
}

TEST(HeaderReader, RereadReplacesTheEarlierGrid) {
    fs::path dir = fixtureFolder(currentTest());
    std::string nested = writeFixture(dir / "nested.asc", ascText(nestedGrid()));
    // Cut to the parent alone and renamed, so that neither the count nor the name can be left over
    // from the nested grid read before it.
    FixtureGrid single = nestedGrid();
    single.subGrids.resize(1);
    single.subGrids[0].name = "ONLY";
    std::string one = writeFixture(dir / "one.gsb", gsbBytes(single));

    // The second record holds the same file throughout and shows that reading into the first one
    // again does not touch its table.
    Record r, other;
    ASSERT_EQ(readHeader(nested, "asc", r.info), 0);
    ASSERT_EQ(readHeader(nested, "asc", other.info), 0);
    ASSERT_EQ(readHeader(one, "gsb", r.info), 0);
    ASSERT_EQ(r.info.NUM_FILE, 1);
    EXPECT_EQ(held(r.info.pSubGrids[0].SUB_NAME), padded("ONLY"));
    EXPECT_EQ(r.info.pSubGrids[0].lBinaryOffset, 352);
    EXPECT_STREQ(r.info.szFileType, "gsb");
    // Another record's table is its own.
    expectNestedGrid(other.info);

    // A failed read also drops the grid held before, so the record never shows old data under a
    // new result; the next read then fills it as usual.
    ASSERT_EQ(readHeader((dir / "missing.gsb").string(), "gsb", r.info), kInputNotOpened);
    EXPECT_EQ(r.info.pSubGrids, nullptr);
    EXPECT_EQ(r.info.NUM_FILE, 0);
    ASSERT_EQ(readHeader(nested, "asc", r.info), 0);
    expectNestedGrid(r.info);

    // Releasing by hand must reset the pointer and the count, because the record's destructor
    // releases the same record again at the end of the test.
    FreeGridFileHeader(&r.info);
    EXPECT_EQ(r.info.pSubGrids, nullptr);
    EXPECT_EQ(r.info.NUM_FILE, 0);
}

TEST(HeaderReader, HoldsNulPaddedTextsBlankPadded) {
    // The explicit length of 16 keeps the four NULs, which would otherwise end the string at the
    // first. Both texts are equally long, so no offset in the file moves.
    std::string bytes = replaced(gsbBytes(nestedGrid()), "PARENT  NONE    ",
                                 std::string("PARENT  NONE\0\0\0\0", 16));
    std::string path = writeFixture(fixtureFolder(currentTest()) / "nul-padded.gsb", bytes);
    Record r;
    ASSERT_EQ(readHeader(path, "gsb", r.info), 0);
    EXPECT_TRUE(sameName(r.info.pSubGrids[0].PARENT, kTopLevelParent));
}

// --- the grids that circulate ------------------------------------------------------------

constexpr const char* kProjData = "/usr/share/proj";

// The published header of one installed grid. The count can be checked by hand: BETA2007 has 29880
// / 360 + 1 = 84 rows and 36600 / 600 + 1 = 62 columns, hence 5208 nodes.
struct ProjGrid {
    const char* file;
    const char* subName;
    double south, north, east, west; // seconds, positive west
    double latInc, longInc;
    int count;
};

void PrintTo(const ProjGrid& c, std::ostream* os) {
    *os << c.file;
}

class ProjDataGrids : public ::testing::TestWithParam<ProjGrid> {};

// Size and origin of band 1 as gdalinfo reports them, or false without gdalinfo.
bool gdalGeometry(const std::string& path, int& columns, int& rows, double& x, double& y) {
#ifdef _WIN32
    (void)path, (void)columns, (void)rows, (void)x, (void)y;
    // With no geometry the caller skips its comparison with GDAL; the parameters are named above
    // only to avoid unused warnings.
    return false;
#else
    std::string command = "gdalinfo '" + path + "' 2>/dev/null";
    // The pipe is closed with pclose on every return. A null pipe never reaches the deleter.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return false;
    char line[512];
    // Once a line has matched, its flag stops further scans, so the first size and the first
    // origin are kept whatever follows.
    bool size = false, origin = false;
    while (std::fgets(line, sizeof line, pipe.get())) {
        size = size || std::sscanf(line, "Size is %d, %d", &columns, &rows) == 2;
        origin = origin || std::sscanf(line, "Origin = (%lf,%lf)", &x, &y) == 2;
    }
    // Without gdalinfo the shell still starts but prints nothing to the pipe, so both flags stay
    // false and this is the result too.
    return size && origin;
#endif
}

TEST_P(ProjDataGrids, OpensAsPublished) {
    const ProjGrid& c = GetParam();
    std::string path = std::string(kProjData) + "/" + c.file;
    if (!fs::exists(path))
        GTEST_SKIP() << path << " missing (scripts/deps.sh installs proj-data)";
    Record r;
    ASSERT_EQ(readHeader(path, "gsb", r.info), 0);
    ASSERT_EQ(r.info.NUM_FILE, 1);
    const SubGridInfo& g = r.info.pSubGrids[0];
    EXPECT_EQ(held(g.SUB_NAME), padded(c.subName));
    EXPECT_TRUE(sameName(g.PARENT, kTopLevelParent));
    // Exact comparison, since the published limits and intervals are whole seconds, which a double
    // holds without rounding.
    EXPECT_EQ(g.S_LAT, c.south);
    EXPECT_EQ(g.N_LAT, c.north);
    EXPECT_EQ(g.E_LONG, c.east);
    EXPECT_EQ(g.W_LONG, c.west);
    EXPECT_EQ(g.LAT_INC, c.latInc);
    EXPECT_EQ(g.LONG_INC, c.longInc);
    EXPECT_EQ(g.GS_COUNT, c.count);
    EXPECT_EQ(g.lBinaryOffset, 352);
    // Header, shifts and one 16-byte end record must account for the whole file: 352 + 16 × 5208 +
    // 16 = 83696 bytes for BETA2007.
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(path)), 352 + 16LL * c.count + 16);

    // GDAL's view: the west edge and north edge half a cell outside the outer nodes,
    // longitudes positive east.
    int columns = 0, rows = 0;
    double x = 0, y = 0;
    // The header checks above have already run, so only the comparison with GDAL is left out.
    if (!gdalGeometry(path, columns, rows, x, y))
        GTEST_SKIP() << "gdalinfo gave no geometry for " << path;
    EXPECT_EQ(static_cast<std::int64_t>(columns) * rows, g.GS_COUNT);
    // Rounded because the quotient is a double; truncating could lose a column when it falls just
    // short of a whole number.
    EXPECT_EQ(columns, std::lround((g.W_LONG - g.E_LONG) / g.LONG_INC) + 1);
    // The sign turns because the file counts west as positive. For BETA2007 this is (19800 - 300)
    // / 3600, about 5.4167 degrees east, and the north edge below is (199080 + 180) / 3600 =
    // 55.35.
    EXPECT_NEAR(x, (-g.W_LONG - g.LONG_INC / 2) / 3600, 1e-9);
    EXPECT_NEAR(y, (g.N_LAT + g.LAT_INC / 2) / 3600, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProjDataGrids,
    ::testing::Values(
        ProjGrid{"BETA2007.gsb", "DHDN90", 169200, 199080, -56400, -19800, 360, 600, 5208},
        ProjGrid{"CHENYX06.gsb", "CHENyx06", 163680, 173040, -39780, -19980, 30, 30, 206893},
        ProjGrid{"CHENYX06_etrs.gsb", "CHENyx06", 163680, 173040, -39780, -19980, 30, 30, 206893},
        ProjGrid{"CHENYX06a.gsb", "CHENyx06", 163680, 173040, -39780, -19980, 30, 30, 206893},
        ProjGrid{"ntf_r93.gsb", "FRANCE", 147600, 187200, -36000, 19800, 360, 360, 17316},
        ProjGrid{"nzgd2kgrid0005.gsb", "NZNAT", -172800, -122400, -648000, -597600, 360, 360,
                 19881}),
    [](const auto& info) {
        // Test names allow no dots, so the extension is cut off: CHENYX06_etrs.gsb gives
        // CHENYX06_etrs.
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Every .gsb that the installed proj-data ships, also ones this table does not know yet.
TEST(ProjDataFolder, EveryBinaryGridOpens) {
    if (!fs::is_directory(kProjData))
        GTEST_SKIP() << kProjData << " missing";
    int opened = 0;
    for (const auto& entry : fs::directory_iterator(kProjData)) {
        if (entry.path().extension() != ".gsb")
            continue;
        // Declared inside the loop, so each grid's table is released before the next file is read.
        Record r;
        // Codes up to zero count as opened and positive ones as refusals. The check is not fatal,
        // so one bad grid does not keep the others from being tried.
        EXPECT_LE(readHeader(entry.path().string(), "gsb", r.info), 0) << entry.path();
        EXPECT_GT(r.info.NUM_FILE, 0) << entry.path();
        ++opened;
    }
    // A folder without binary grids proves nothing, so the test reports a skip rather than a pass.
    if (opened == 0)
        GTEST_SKIP() << "no .gsb in " << kProjData;
}
} // namespace
