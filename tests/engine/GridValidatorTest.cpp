// The release check: one small faulty grid per finding (the nested fixture with a few bytes
// or lines changed), each finding named by sub-grid and field; PROJ's grids and every grid
// this tool writes pass.
#include "FixtureGrids.h"
#include "GeneratedGrid.h"
#include "ScratchStream.h"
#include "GridEngine.h"
#include "GridValidator.h"
#include "LittleEndian.h"
#include "TestFiles.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>

namespace fs = std::filesystem;

namespace {
// A record is 16 bytes with its value 8 bytes in, after the keyword. The patches below do byte
// arithmetic with these sizes, so they hold for the current layout and not for the obsolete one.
constexpr std::size_t kRecord = 16;
constexpr std::size_t kValue = 8;
// Eleven records of 16 bytes make 176, the distance from the start of a sub-grid header to its
// first shift record. SubGridRecord must keep the same eleven entries in file order, kGsCount
// being the last at index 10.
constexpr std::size_t kHeader = 11 * kRecord;
// Records of a sub-grid header, in file order.
enum SubGridRecord { kSubName, kParent, kCreated, kUpdated, kSLat, kNLat, kELong, kWLong,
                     kLatInc, kLongInc, kGsCount };
// Nested fixture indexes.
enum { kTop01, kMid01, kFine01, kTop02 };

// Binary mode keeps the CRLF line ends and raw bytes as given on platforms that translate text.
// The stream closes on return, so the data is flushed before validateGrid opens the path.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Used as the failure message of the expectations. A clean report still yields a line of text, so
// a failure caused by a missing finding does not print as blank.
std::string describe(const ValidationReport& report) {
    std::string text;
    for (const ValidationFinding& f : report.findings)
        text += std::string(f.severity == FindingSeverity::Error ? "error" : "warning") + " [" +
                std::to_string(f.subGridIndex) + " " + f.subGrid + "] " + f.field + ": " +
                f.message + "\n";
    return text.empty() ? "no findings\n" : text;
}

// Asks for one finding that matches in all four respects. Other findings in the report don't
// disturb it, and the message text is not compared, so rewording a message keeps the tables valid.
bool hasFinding(const ValidationReport& report, FindingSeverity severity, int index,
                const std::string& subGrid, const std::string& field) {
    for (const ValidationFinding& f : report.findings)
        if (f.severity == severity && f.subGridIndex == index && f.subGrid == subGrid &&
            f.field == field)
            return true;
    return false;
}

// The nested fixture's bytes and where its records lie.
struct BinaryGrid {
    // Holds the file as written until a patch changes it in place. Patches that resize it do so
    // after or within the shift records, so the offsets used to reach the fault still hold.
    std::string bytes;
    // Filled by writeFixtureGrid and left unpatched. It describes the good file, and the offsets
    // in its table remain the way to find a record even after a header value has been falsified.
    FixtureGrid record;
    // Gives the offset of the record's value, not of its keyword. lBinaryOffset points at the
    // first shift record, so the header begins 176 bytes before it: for kGsCount that is offset -
    // 176 + 160 + 8, or 8 bytes before the first shift record. Subtract kValue to reach the
    // keyword.
    std::size_t header(int subGrid, int rec) const {
        return static_cast<std::size_t>(record.table[static_cast<std::size_t>(subGrid)].lBinaryOffset) -
               kHeader + rec * kRecord + kValue;
    }
    // A shift record is four 4-byte floats: value 0 is the latitude shift, 1 the longitude shift,
    // 2 the latitude accuracy and 3 the longitude accuracy. Record 5, value 3 thus lies 5 * 16 +
    // 12 = 92 bytes past the first shift record.
    std::size_t shift(int subGrid, std::int64_t index, int value) const {
        return static_cast<std::size_t>(record.table[static_cast<std::size_t>(subGrid)].lBinaryOffset) +
               static_cast<std::size_t>(index) * kRecord + 4 * static_cast<std::size_t>(value);
    }
    // The field is eight bytes wide and eight are copied whatever they are, so the argument must
    // be padded with blanks to that length. A shorter literal would be read past its end.
    void text(std::size_t at, const char* eight) { bytes.replace(at, 8, eight, 8); }
    // Overwrites eight bytes in place without growing the string, so the whole field must already
    // lie inside bytes. The same holds, with four bytes, for integer and single.
    void real(std::size_t at, double v) { putDouble(reinterpret_cast<unsigned char*>(&bytes[at]), v); }
    void integer(std::size_t at, std::int32_t v) {
        putInt32(reinterpret_cast<unsigned char*>(&bytes[at]), v);
    }
    void single(std::size_t at, float v) { putFloat(reinterpret_cast<unsigned char*>(&bytes[at]), v); }
    // Moves a sub-grid north by seconds, keeping its size.
    void moveNorth(int subGrid, double seconds) {
        // The edges come from the record, not from the patched bytes, so a second call replaces
        // the first move instead of adding to it. Both edges shift by the same amount, which keeps
        // the interval count and GS_COUNT consistent and leaves the position as the fault.
        const SubGridInfo& g = record.table[static_cast<std::size_t>(subGrid)];
        real(header(subGrid, kSLat), g.S_LAT + seconds);
        real(header(subGrid, kNLat), g.N_LAT + seconds);
    }
};

struct BinaryCase {
    // Serves as the test's name and as part of its scratch folder, so it must be unique within the
    // table and hold just letters, digits and underscores.
    const char* name;
    std::function<void(BinaryGrid&)> patch;
    FindingSeverity severity;
    int subGridIndex; // -1: the file
    // The name as the validator reads it after the patch, which can differ from the fixture's: the
    // renamed TOP02 is expected as "TOP01" at index kTop02, and a name cut by a NUL as "MI". The
    // index tells equal names apart.
    const char* subGrid;
    const char* field;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr auto kError = FindingSeverity::Error;
constexpr auto kWarning = FindingSeverity::Warning;

// File-level records have fixed places: NUM_FILE is record 2, GS_TYPE 3, VERSION 4 and MAJOR_F 7,
// counted from 0. Angles are in seconds, so -32.5 * 3600 + 100 puts the edge at -116900 instead of
// -117000. Values with a NUL inside are copied by length, since a plain C string would end at the
// NUL. The literal "MID\0" "01  " is split because "\001" would be read as a single octal escape.
const BinaryCase kBinaryCases[] = {
    {"gs_count_against_rows_and_columns",
     [](BinaryGrid& g) { g.integer(g.header(kMid01, kGsCount), 170); }, kError, kMid01, "MID01",
     "GS_COUNT"},
    {"edges_not_whole_intervals",
     [](BinaryGrid& g) { g.real(g.header(kFine01, kNLat), -32.5 * 3600 + 100); }, kError,
     kFine01, "FINE01", "N_LAT"},
    {"longitude_edges_not_whole_intervals",
     [](BinaryGrid& g) { g.real(g.header(kFine01, kWLong), -152.5 * 3600 + 100); }, kError,
     kFine01, "FINE01", "W_LONG"},
    {"parent_not_in_file", [](BinaryGrid& g) { g.text(g.header(kFine01, kParent), "NOWHERE "); },
     kError, kFine01, "FINE01", "PARENT"},
    {"parent_cycle", [](BinaryGrid& g) { g.text(g.header(kTop01, kParent), "FINE01  "); },
     kError, kTop01, "TOP01", "PARENT"},
    {"no_top_level_sub_grid",
     [](BinaryGrid& g) {
         // Both top-level sub-grids need a parent for this fault. With TOP01 alone changed, as in
         // parent_cycle, TOP02 would remain at the top and the finding would belong to TOP01
         // instead of the file.
         g.text(g.header(kTop01, kParent), "MID01   ");
         g.text(g.header(kTop02, kParent), "FINE01  ");
     },
     kError, -1, "", "PARENT"},
    {"child_outside_parent", [](BinaryGrid& g) { g.moveNorth(kMid01, 4 * 3600.0); }, kError,
     kMid01, "MID01", "N_LAT"},
    {"child_off_parent_node_lines", [](BinaryGrid& g) { g.moveNorth(kMid01, 600.0); }, kError,
     kMid01, "MID01", "S_LAT"},
    {"overlapping_siblings", [](BinaryGrid& g) { g.moveNorth(kTop02, -1800.0); }, kError, kTop02,
     "TOP02", "S_LAT/N_LAT/E_LONG/W_LONG"},
    {"duplicate_names", [](BinaryGrid& g) { g.text(g.header(kTop02, kSubName), "TOP01   "); },
     kError, kTop02, "TOP01", "SUB_NAME"},
    {"dropped_entry_name", [](BinaryGrid& g) { g.text(g.header(kTop02, kSubName), "NULL    "); },
     kError, kTop02, "NULL", "SUB_NAME"},
    {"non_finite_shift", [](BinaryGrid& g) { g.single(g.shift(kFine01, 20, 0), NAN); }, kError,
     kFine01, "FINE01", "latitude shift"},
    {"infinite_accuracy", [](BinaryGrid& g) { g.single(g.shift(kTop01, 3, 2), INFINITY); },
     kError, kTop01, "TOP01", "latitude accuracy"},
    {"implausible_shift", [](BinaryGrid& g) { g.single(g.shift(kTop02, 7, 1), 5000.0f); },
     kError, kTop02, "TOP02", "longitude shift"},
    {"negative_accuracy", [](BinaryGrid& g) { g.single(g.shift(kMid01, 5, 3), -2.0f); }, kError,
     kMid01, "MID01", "longitude accuracy"},
    {"non_finite_angle", [](BinaryGrid& g) { g.real(g.header(kMid01, kLongInc), kNaN); }, kError,
     kMid01, "MID01", "LONG_INC"},
    {"north_not_north_of_south",
     [](BinaryGrid& g) { g.real(g.header(kTop02, kNLat), -31.0 * 3600); }, kError, kTop02,
     "TOP02", "N_LAT"},
    {"keyword_out_of_place",
     [](BinaryGrid& g) { g.text(g.header(kMid01, kLatInc) - kValue, "LAT_INK "); }, kError,
     kMid01, "MID01", "LAT_INC"},
    {"gs_type_unknown", [](BinaryGrid& g) { g.text(3 * kRecord + kValue, "FURLONGS"); }, kError,
     -1, "", "GS_TYPE"},
    {"num_file_too_small", [](BinaryGrid& g) { g.integer(2 * kRecord + kValue, 3); }, kError, -1,
     "", "NUM_FILE"},
    {"num_file_too_large", [](BinaryGrid& g) { g.integer(2 * kRecord + kValue, 5); }, kError, -1,
     "", "NUM_FILE"},
    {"missing_end_record", [](BinaryGrid& g) { g.bytes.resize(g.bytes.size() - kRecord); },
     kError, -1, "", "END"},
    {"end_record_cut_short", [](BinaryGrid& g) { g.bytes.resize(g.bytes.size() - 4); }, kError,
     -1, "", "END"},
    {"odd_end_value", [](BinaryGrid& g) { g.real(g.bytes.size() - kValue, 0.0); }, kWarning, -1,
     "", "END"},
    {"bytes_after_end_record", [](BinaryGrid& g) { g.bytes += "extra"; }, kError, -1, "", "END"},
    {"cut_inside_shift_records",
     [](BinaryGrid& g) { g.bytes.resize(g.shift(kFine01, 40, 0)); }, kError, kFine01, "FINE01",
     "GS_COUNT"},
    {"control_character_in_text",
     [](BinaryGrid& g) { g.text(g.header(kMid01, kCreated), "2024\t101"); }, kError, kMid01,
     "MID01", "CREATED"},
    {"ellipsoid_axis_not_a_number", [](BinaryGrid& g) { g.real(7 * kRecord + kValue, kNaN); },
     kError, -1, "", "MAJOR_F"},
    // Read as "MI" before, it was reported as a wrong PARENT of FINE01 instead.
    {"nul_inside_sub_name",
     [](BinaryGrid& g) { g.bytes.replace(g.header(kMid01, kSubName), 8, "MI\0D01  ", 8); },
     kError, kMid01, "MI", "SUB_NAME"},
    {"nul_inside_parent",
     [](BinaryGrid& g) { g.bytes.replace(g.header(kFine01, kParent), 8, "MID\0" "01  ", 8); },
     kError, kFine01, "FINE01", "PARENT"},
    {"nul_inside_version_warns",
     [](BinaryGrid& g) { g.bytes.replace(4 * kRecord + kValue, 8, "A\0B\0C\0D\0", 8); },
     kWarning, -1, "", "VERSION"},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case by name. Without
// it a failure would show the struct as raw bytes.
void PrintTo(const BinaryCase& c, std::ostream* os) {
    *os << c.name;
}

class BinaryFinding : public ::testing::TestWithParam<BinaryCase> {};

// Writes a good grid, patches a copy of its bytes in memory and validates the result from a second
// file, so both files can be compared after a failure.
TEST_P(BinaryFinding, NamesSubGridAndField) {
    const BinaryCase& c = GetParam();
    const fs::path folder = scratchFolder(std::string("validate-binary-") + c.name);
    const fs::path good = folder / "good.gsb";
    BinaryGrid grid;
    // This must come before the patch, as it fills the offsets that the patch's header and shift
    // calls depend on.
    ASSERT_EQ(writeFixtureGrid(good.string(), FixtureKind::Nested, {}, &grid.record), 0);
    grid.bytes = fileBytes(good);
    c.patch(grid);
    const fs::path bad = folder / "bad.gsb";
    writeFile(bad, grid.bytes);

    ValidationReport report;
    // Zero means that the file could be examined, not that it is sound. Faults are reported as
    // findings, so a damaged grid is expected to return 0 as well.
    ASSERT_EQ(validateGrid(bad.string(), report), 0);
    EXPECT_TRUE(hasFinding(report, c.severity, c.subGridIndex, c.subGrid, c.field))
        << describe(report);
    // The lenient verdict passes with warnings and fails with an error, so a warning case must
    // raise no error besides its own finding. The strict verdict below fails for both severities.
    EXPECT_EQ(report.sound(false), c.severity == kWarning) << describe(report);
    EXPECT_FALSE(report.sound(true));
    EXPECT_EQ(report.encoding, "binary");
}

// GoogleTest builds the test names from the case names here, so a failing row can be picked with a
// filter instead of by its index.
INSTANTIATE_TEST_SUITE_P(Table, BinaryFinding, ::testing::ValuesIn(kBinaryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ASCII grids: the same checks, and those of the lines themselves.
struct AsciiCase {
    const char* name;
    // Works on the whole file as text. Positions are looked up anew from keywords at each edit,
    // because an earlier edit in the same patch may have moved the lines.
    std::function<void(std::string&)> patch;
    FindingSeverity severity;
    int subGridIndex;
    const char* subGrid;
    const char* field;
};

// The start of the line of keyword in the header of sub-grid name (or the overview's).
std::size_t lineOf(const std::string& text, const std::string& subGrid, const std::string& keyword) {
    // The search starts at the sub-grid's own SUB_NAME line, so a keyword found is the first one
    // after it. If the sub-grid lacks that keyword, the match falls in a later sub-grid.
    std::size_t from = subGrid.empty() ? 0 : text.find("SUB_NAME" + subGrid);
    // Requiring the CRLF before the keyword ties the match to the start of a line. The first line
    // of the file has none before it and can't be found this way, and SUB_NAME would find the next
    // sub-grid's line.
    std::size_t at = text.find("\r\n" + keyword, from);
    return at == std::string::npos ? at : at + 2;
}
void replaceLine(std::string& text, const std::string& subGrid, const std::string& keyword,
                 const std::string& line) {
    // If the keyword is missing, the position is npos and replace throws std::out_of_range, so a
    // misspelt case stops with an exception instead of testing an unchanged file.
    std::size_t at = lineOf(text, subGrid, keyword);
    // The line end is left out of the replaced range, so the new line must be given without its
    // CRLF.
    std::size_t end = text.find("\r\n", at);
    text.replace(at, end - at, line);
}
// The start of shift line `index` of a sub-grid: the line after its GS_COUNT line.
std::size_t shiftLine(const std::string& text, const std::string& subGrid, int index) {
    std::size_t at = text.find("\r\n", lineOf(text, subGrid, "GS_COUNT")) + 2;
    return at + static_cast<std::size_t>(index) * 42;
}

const AsciiCase kAsciiCases[] = {
    // Sound before: the walk read the columns around the tab.
    {"tab_in_a_shift_line",
     [](std::string& t) {
         const std::size_t at = t.find("\r\n", lineOf(t, "FINE01", "GS_COUNT")) + 2 + 10;
         t[at] = '\t';
     },
     kError, kFine01, "FINE01", "shift line"},
    {"gs_count_against_shift_lines",
     [](std::string& t) { replaceLine(t, "MID01", "GS_COUNT", "GS_COUNT   170"); }, kError,
     kMid01, "MID01", "GS_COUNT"},
    {"header_record_missing",
     [](std::string& t) {
         // The line goes together with its CRLF. Leaving the CRLF behind would make an empty line
         // in the header instead of a missing record.
         std::size_t at = lineOf(t, "MID01", "CREATED");
         t.erase(at, t.find("\r\n", at) + 2 - at);
     },
     kError, kMid01, "MID01", "CREATED"},
    {"header_records_out_of_order",
     [](std::string& t) {
         // The order of these two calls matters, since lineOf takes the first match. After this
         // one there are two CREATED lines, and the next call changes the upper, original one,
         // which swaps the records. Done the other way round, the second call would find the
         // UPDATED line just written and turn it back.
         replaceLine(t, "TOP02", "UPDATED", "CREATED 20240101");
         replaceLine(t, "TOP02", "CREATED", "UPDATED 20240315");
     },
     kError, kTop02, "TOP02", "UPDATED"},
    {"text_too_long",
     [](std::string& t) { replaceLine(t, "", "SYSTEM_F", "SYSTEM_FAGD66-AUSTRAL"); }, kError,
     -1, "", "SYSTEM_F"},
    {"number_unreadable",
     [](std::string& t) { replaceLine(t, "FINE01", "LAT_INC", "LAT_INC  three hundred"); },
     kError, kFine01, "FINE01", "LAT_INC"},
    {"parent_not_in_file",
     [](std::string& t) { replaceLine(t, "TOP02", "PARENT", "PARENT  TOP03"); }, kError, kTop02,
     "TOP02", "PARENT"},
    {"shift_line_too_wide",
     [](std::string& t) { t.insert(shiftLine(t, "MID01", 3), " "); }, kError, kMid01, "MID01",
     "shift line"},
    {"shift_line_with_lf_alone",
     [](std::string& t) { t.erase(shiftLine(t, "FINE01", 8) + 40, 1); }, kError, kFine01,
     "FINE01", "shift line"},
    {"shift_line_without_four_numbers",
     [](std::string& t) { t.replace(shiftLine(t, "TOP01", 2) + 30, 10, "      ?.? "); }, kError,
     kTop01, "TOP01", "shift line"},
    {"implausible_shift",
     [](std::string& t) { t.replace(shiftLine(t, "TOP02", 0), 10, "  5000.000"); }, kError,
     kTop02, "TOP02", "latitude shift"},
    {"negative_accuracy",
     [](std::string& t) { t.replace(shiftLine(t, "MID01", 9) + 20, 10, " -0.500000"); }, kError,
     kMid01, "MID01", "latitude accuracy"},
    {"shift_column_of_no_number_shape",
     [](std::string& t) { t.replace(shiftLine(t, "TOP02", 5) + 10, 10, "  1-2.0000"); }, kError,
     kTop02, "TOP02", "shift line"},
    {"missing_end_line", [](std::string& t) { t.erase(t.rfind("END")); }, kError, -1, "", "END"},
    {"odd_end_value",
     [](std::string& t) { t.replace(t.rfind("END"), std::string::npos, "END      3.3e+032\r\n"); },
     kWarning, -1, "", "END"},
    {"bytes_after_end_line", [](std::string& t) { t += "\r\n"; }, kError, -1, "", "END"},
    {"gs_type_minutes_unconverted",
     [](std::string& t) { replaceLine(t, "", "GS_TYPE", "GS_TYPE MINUTES"); }, kWarning, -1, "",
     "GS_TYPE"},
};

void PrintTo(const AsciiCase& c, std::ostream* os) {
    *os << c.name;
}

class AsciiFinding : public ::testing::TestWithParam<AsciiCase> {};

// The same course as for binary grids, with the extension .asc making the fixture writer produce
// text. The patch needs no record of offsets because it finds its lines by keyword.
TEST_P(AsciiFinding, NamesSubGridAndField) {
    const AsciiCase& c = GetParam();
    const fs::path folder = scratchFolder(std::string("validate-ascii-") + c.name);
    const fs::path good = folder / "good.asc";
    ASSERT_EQ(writeFixtureGrid(good.string(), FixtureKind::Nested), 0);
    std::string text = fileBytes(good);
    c.patch(text);
    const fs::path bad = folder / "bad.asc";
    writeFile(bad, text);

    ValidationReport report;
    ASSERT_EQ(validateGrid(bad.string(), report), 0);
    EXPECT_TRUE(hasFinding(report, c.severity, c.subGridIndex, c.subGrid, c.field))
        << describe(report);
    // A strict verdict fails on a warning as well as on an error, so this one expectation serves
    // both severities in the table.
    EXPECT_FALSE(report.sound(true)) << describe(report);
    EXPECT_EQ(report.encoding, "ASCII");
}

INSTANTIATE_TEST_SUITE_P(Table, AsciiFinding, ::testing::ValuesIn(kAsciiCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A GS_TYPE other than SECONDS is a warning alone: the grid is sound, only not strictly.
TEST(GridValidator, AngleUnitOtherThanSecondsIsAWarningOnly) {
    const fs::path folder = scratchFolder("validate-radians");
    for (const char* name : {"radians.gsb", "degrees.gsb", "radians.asc", "degrees.asc"}) {
        FixtureOptions options;
        // The file name carries both choices: its first letter gives the unit and its extension
        // the encoding.
        const bool radians = name[0] == 'r';
        const bool ascii = std::strstr(name, ".asc") != nullptr;
        options.gsType = radians ? "RADIANS" : "DEGREES";
        ASSERT_EQ(writeFixtureGrid((folder / name).string(), FixtureKind::Nested, options), 0);
        ValidationReport report;
        ASSERT_EQ(validateGrid((folder / name).string(), report), 0);
        EXPECT_TRUE(hasFinding(report, kWarning, -1, "", "GS_TYPE"));
        // As ASCII, six decimals of the unit move the nodes of every sub-grid whose interval
        // they cannot hold: 1800" is 0.008727 rad (1800.073"), 600" is 0.166667 degrees.
        const std::size_t moved = !ascii ? 0u : radians ? 4u : 2u;
        // The GS_TYPE warning plus one for each moved sub-grid: 1 finding in the binary files, 5
        // in radians.asc and 3 in degrees.asc. In degrees the 1800" interval is exactly 0.5 and
        // stays put, so fewer sub-grids are affected than in radians.
        ASSERT_EQ(report.findings.size(), 1u + moved) << name << "\n" << describe(report);
        if (ascii) {
            EXPECT_TRUE(hasFinding(report, kWarning, 1, "MID01", "LAT_INC")) << describe(report);
        }
        EXPECT_TRUE(report.sound(false));
        EXPECT_FALSE(report.sound(true));
    }
}

// The obsolete layout is read (every other check applies) and named in a warning.
TEST(GridValidator, ObsoleteLayoutIsReadWithAWarning) {
    const fs::path folder = scratchFolder("validate-obsolete");
    const fs::path current = folder / "current.gsb";
    ASSERT_EQ(writeFixtureGrid(current.string(), FixtureKind::Nested), 0);
    // Converting the same fixture keeps the content identical, so the sub-grid count and shift
    // total below also show that the other layout is read to its end.
    std::string old = obsoleteLayoutOf(fileBytes(current));
    writeFile(folder / "old.gsb", old);
    ValidationReport report;
    ASSERT_EQ(validateGrid((folder / "old.gsb").string(), report), 0);
    EXPECT_EQ(report.encoding, "binary, obsolete layout");
    ASSERT_EQ(report.findings.size(), 1u) << describe(report);
    EXPECT_TRUE(hasFinding(report, kWarning, -1, "", "NUM_OREC"));
    EXPECT_EQ(report.subGrids.size(), 4u);
    EXPECT_EQ(report.shiftRecords, 598);

    // A fault in the obsolete layout is found at its own place too.
    putInt32(reinterpret_cast<unsigned char*>(&old[2 * 12 + kValue]), 9);
    // The patched value lies at byte 2 * 12 + 8 = 32, not at 40 as in the current layout, because
    // the two integer records before NUM_FILE take 12 bytes here. The file now claims 9 sub-grids
    // where it holds 4.
    writeFile(folder / "old-count.gsb", old);
    ASSERT_EQ(validateGrid((folder / "old-count.gsb").string(), report), 0);
    EXPECT_TRUE(hasFinding(report, kError, -1, "", "NUM_FILE")) << describe(report);
}

// One wrong GS_COUNT does not hide the sub-grids after it: the walk finds where the records
// really end and reads on.
TEST(GridValidator, WalkGoesOnPastAWrongCount) {
    const fs::path folder = scratchFolder("validate-walk-on");
    BinaryGrid grid;
    const fs::path good = folder / "good.gsb";
    ASSERT_EQ(writeFixtureGrid(good.string(), FixtureKind::Nested, {}, &grid.record), 0);
    grid.bytes = fileBytes(good);
    // Changes the count but no record, so the offsets in grid.record still hold for the next
    // patch. A walk that trusted the 100 would look for MID01's header in the middle of TOP01's
    // shifts.
    grid.integer(grid.header(kTop01, kGsCount), 100);
    // TOP02 is the last sub-grid, so finding this fault proves that the walk got past the wrong
    // count and through everything between.
    grid.single(grid.shift(kTop02, 0, 0), NAN);
    writeFile(folder / "bad.gsb", grid.bytes);
    ValidationReport report;
    ASSERT_EQ(validateGrid((folder / "bad.gsb").string(), report), 0);
    EXPECT_EQ(report.subGrids.size(), 4u);
    // Exactly two errors: the false count must not bring follow-up findings for the sub-grids
    // after it.
    EXPECT_EQ(report.errors(), 2) << describe(report);
    EXPECT_TRUE(hasFinding(report, kError, kTop01, "TOP01", "GS_COUNT"));
    EXPECT_TRUE(hasFinding(report, kError, kTop02, "TOP02", "latitude shift"));
}

// What the strict header reader refuses with a bare code is named; what it cannot open at
// all is the reader's code.
TEST(GridValidator, UnreadableFilesAndOtherContent) {
    const fs::path folder = scratchFolder("validate-unreadable");
    // One report is used for all calls in this test. The exact counts in the loop below therefore
    // also check that validateGrid discards the findings of the call before.
    ValidationReport report;
    EXPECT_EQ(validateGrid((folder / "missing.gsb").string(), report), 1);
    // A directory exists but can't be read as a grid, and gives the same code as a missing file.
    EXPECT_EQ(validateGrid(folder.string(), report), 1);

    writeFile(folder / "text.gsb", "hello, world\r\n");
    ASSERT_EQ(validateGrid((folder / "text.gsb").string(), report), 0);
    EXPECT_TRUE(hasFinding(report, kError, -1, "", "NUM_OREC")) << describe(report);

    // The content decides the walk, as PROJ and GDAL decide; an odd or wrong name is a
    // warning (it was an error, and binary.asc was walked as ASCII).
    ASSERT_EQ(writeFixtureGrid((folder / "binary.gsb").string(), FixtureKind::Nested), 0);
    ASSERT_EQ(writeFixtureGrid((folder / "ascii.asc").string(), FixtureKind::Nested), 0);
    // copy_file without options fails if the target exists, so these copies rely on the scratch
    // folder holding no leftovers from an earlier run.
    fs::copy_file(folder / "binary.gsb", folder / "binary.asc");
    fs::copy_file(folder / "binary.gsb", folder / "binary.grid");
    fs::copy_file(folder / "binary.gsb", folder / "binary");
    fs::copy_file(folder / "ascii.asc", folder / "ascii.gsb");
    for (const char* name : {"binary.asc", "binary.grid", "binary", "ascii.gsb"}) {
        ASSERT_EQ(validateGrid((folder / name).string(), report), 0);
        EXPECT_TRUE(hasFinding(report, kWarning, -1, "", "file type")) << name << describe(report);
        // The first letter of each name tells what the file really contains, whatever its
        // extension says.
        EXPECT_EQ(report.encoding, name[0] == 'b' ? "binary" : "ASCII") << name;
        EXPECT_EQ(report.errors(), 0) << name << describe(report);
        EXPECT_EQ(report.warnings(), 1) << name << describe(report);
    }
}

// PROJ's grids are sound; their quirks are warnings, listed here by file.
TEST(GridValidator, ProjGridsAreSound) {
    struct Expected {
        const char* file;
        // A multiset, so that a field warned about twice in one file would not compare equal to a
        // single expected entry.
        std::multiset<std::string> warnings;
    };
    const Expected grids[] = {
        {"BETA2007.gsb", {"END"}},                   // END value 0
        {"CHENYX06.gsb", {"END"}},                   // END value 3.3e+32
        {"CHENYX06_etrs.gsb", {"END"}},              // END value 3.3e+32
        {"CHENYX06a.gsb", {"END", "SYSTEM_F", "SYSTEM_T"}}, // and DATUM_F / DATUM_T
        {"ntf_r93.gsb", {"END"}},                    // END value 0
        {"nzgd2kgrid0005.gsb", {"END"}},             // END value 3.3e+32
    };
    int checked = 0;
    for (const Expected& e : grids) {
        const fs::path path = fs::path("/usr/share/proj") / e.file;
        // Grids that are not installed are passed over, so a partial set is tested as far as it
        // goes. The test is skipped when none is found, instead of passing without having checked
        // anything.
        if (!fs::exists(path))
            continue;
        ValidationReport report;
        ASSERT_EQ(validateGrid(path.string(), report), 0) << e.file;
        // With no error in the report, what the loop below collects from the findings can be
        // compared as warnings.
        EXPECT_TRUE(report.sound(false)) << e.file << "\n" << describe(report);
        std::multiset<std::string> warnings;
        for (const ValidationFinding& f : report.findings)
            warnings.insert(f.field);
        EXPECT_EQ(warnings, e.warnings) << e.file << "\n" << describe(report);
        EXPECT_GT(report.shiftRecords, 0);
        ++checked;
    }
    if (checked == 0)
        GTEST_SKIP() << "no PROJ grids in /usr/share/proj";
}

// Every grid this tool writes passes without a single finding: the fixtures as written and
// what the engine extracts from them, in both encodings.
TEST(GridValidator, GridsThisToolWritesHaveNoFinding) {
    const fs::path folder = scratchFolder("validate-written");
    // Collects 30 paths: four fixtures (two encodings, with and without wide values), six
    // extractions from each (three outputs, two windows), and two large grids. Validation waits
    // until they are all written.
    std::vector<fs::path> written;
    for (const char* in : {"gsb", "asc"}) {
        for (bool wide : {false, true}) {
            FixtureOptions options;
            options.wideValues = wide;
            const fs::path input = folder / (std::string(wide ? "wide." : "nested.") + in);
            // Declared inside the loop so that it outlives the six extractions, which all read
            // their parent grid from it.
            FixtureGrid parent;
            ASSERT_EQ(writeFixtureGrid(input.string(), FixtureKind::Nested, options, &parent), 0);
            written.push_back(input);
            for (const char* out : {"gsb", "asc", "big.gsb"}) {
                // The whole grid, and a window that clips, keeps and promotes.
                const double windows[][4] = {{157, 149, 37, 26}, {153.6, 152.4, 33.6, 32.4}};
                for (int w = 0; w < 2; ++w) {
                    // The input's encoding is part of the name, as in "wide-asc-1.big.gsb".
                    // Without it the gsb and asc inputs, which share a stem, would overwrite each
                    // other's outputs.
                    const fs::path output = folder / (input.stem().string() + "-" + in + "-" +
                                                      std::to_string(w) + "." + out);
                    GridFileInfo newGrid{};
                    std::snprintf(newGrid.szFileName, kFileNameSize, "%s", utf8Text(output).c_str());
                    // "big.gsb" is a name ending, not a file type. The engine is given the type
                    // "gsb", and the byte order goes through the options; the ".big." left in the
                    // name is what the loop at the end goes by.
                    const bool big = std::string(out) == "big.gsb";
                    std::snprintf(newGrid.szFileType, kFileTypeSize, "%s", big ? "gsb" : out);
                    ExtractOptions options;
                    options.byteOrder = big ? ByteOrder::Big : ByteOrder::Little;
                    std::FILE* log = scratchStream();
                    CGridEngine engine;
                    // Starts at a failure value, so an engine that returned without setting a
                    // result would not pass for a success.
                    int result = -1;
                    // The bounds go in the order east, west, south, north, in degrees. South is
                    // the larger number in these windows, the latitudes being given here without
                    // the minus sign they have in the headers.
                    engine.Extract(windows[w][0], windows[w][1], windows[w][2], windows[w][3],
                                   parent.grid(), &newGrid, log, &result, options);
                    // Closed before the assertion, which would leave the function on failure and
                    // keep the stream open.
                    std::fclose(log);
                    ASSERT_EQ(result, 0) << output;
                    written.push_back(output);
                }
            }
        }
    }
    FixtureOptions large;
    large.nodes = 5000;
    ASSERT_EQ(writeFixtureGrid((folder / "large.gsb").string(), FixtureKind::Large, large), 0);
    ASSERT_EQ(writeFixtureGrid((folder / "large.asc").string(), FixtureKind::Large, large), 0);
    written.push_back(folder / "large.gsb");
    written.push_back(folder / "large.asc");
    for (const fs::path& path : written) {
        ValidationReport report;
        ASSERT_EQ(validateGrid(path.string(), report), 0) << path;
        EXPECT_EQ(report.bigEndian, path.string().find(".big.") != std::string::npos) << path;
        EXPECT_TRUE(report.findings.empty()) << path << "\n" << describe(report);
        EXPECT_GT(report.shiftRecords, 0) << path;
    }
}
} // namespace

namespace {
// Ten top-level sub-grids on one place: each overlaps every earlier one. Only three of one
// kind are given per sub-grid, the rest summed up; the counts stay whole. Before, every pair
// was a finding of its own (7,998,000 for 4,000 such sub-grids).
TEST(GridValidator, RepeatsOfOneKindAreCappedPerSubGrid) {
    std::vector<GeneratedSubGrid> stack(10);
    const fs::path file = scratchFolder("validate-repeats") / "stack.gsb";
    writeFile(file, generatedGridBytes(stack));
    ValidationReport report;
    ASSERT_EQ(validateGrid(file.string(), report), 0);
    // Ten sub-grids give 10 * 9 / 2 = 45 overlapping pairs. The error count covers the pairs that
    // are merely summed up, so it exceeds the number of findings kept.
    EXPECT_EQ(report.errors(), 45);
    int shownForLast = 0;
    std::string summary;
    for (const ValidationFinding& f : report.findings) {
        EXPECT_EQ(f.field, "S_LAT/N_LAT/E_LONG/W_LONG") << f.message;
        // rfind with position 0 tests for a prefix, which separates the summary line from the
        // findings shown in full.
        if (f.subGridIndex == 9 && f.message.rfind("and ", 0) == 0)
            summary = f.message;
        else if (f.subGridIndex == 9)
            ++shownForLast;
    }
    EXPECT_EQ(shownForLast, ValidationReport::kMaxRepeats);
    EXPECT_EQ(summary, "and 6 more overlaps of S9");
    // A sub-grid at index k overlaps k earlier ones. Indexes 0 to 3 give 0 + 1 + 2 + 3 = 6
    // findings with nothing to sum up, and indexes 4 to 9 give three and a summary each, 6 * 4 =
    // 24, which makes 30. The last has 9 overlaps, hence 3 shown and 6 more.
    EXPECT_EQ(report.findings.size(), 30u) << describe(report);
}

// A finding handed to onFinding is not kept as well.
TEST(GridValidator, FindingsStreamToTheSink) {
    std::vector<GeneratedSubGrid> grids(3);
    // Separate places keep the sub-grids from overlapping. Otherwise overlap findings would join
    // the PARENT finding that the third one is there to cause.
    grids[1].place = 1;
    grids[2].place = 2;
    grids[2].parent = -2;
    const fs::path file = scratchFolder("validate-stream") / "orphan.gsb";
    writeFile(file, generatedGridBytes(grids));
    ValidationReport report;
    std::vector<std::string> seen;
    // The sink must be set before the call, and it has to survive whatever resetting of the report
    // validateGrid does at its start.
    report.onFinding = [&](const ValidationFinding& f) { seen.push_back(f.field); };
    ASSERT_EQ(validateGrid(file.string(), report), 0);
    EXPECT_EQ(seen, std::vector<std::string>{"PARENT"});
    EXPECT_TRUE(report.findings.empty());
    // Streamed findings are still counted, so a caller can judge the grid from the report although
    // its list stays empty.
    EXPECT_EQ(report.errors(), 1);
}
} // namespace
