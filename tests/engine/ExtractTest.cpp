// The extraction run on the nested fixture: windows, the four transfers, the log section and
// the failures that must leave the input intact.
#include "FixtureGrids.h"
#include "GridEngine.h"
#include "OutsideReaders.h"
#include "ReadBack.h"
#include "TestFiles.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Limits in degrees, as a front end hands them to Extract (signs are ignored).
struct Limits {
    double east, west, south, north;
};

constexpr Limits kWholeGrid = {157.0, 149.0, 37.0, 26.0};
constexpr Limits kMiddleOfTop02 = {154.2, 151.3, 29.2, 28.3}; // snaps to 154.5 151 29.5 28

// One extraction from a fixture grid in a scratch folder.
class Extraction {
public:
    Extraction(const std::string& test, const std::string& inType,
               const FixtureOptions& options = {}, FixtureKind kind = FixtureKind::Nested)
        : m_folder(scratchFolder(test)) {
        m_input = m_folder / ("input." + inType);
        m_code = writeFixtureGrid(m_input.string(), kind, options, &m_parent);
        m_logPath = m_folder / "tessel.log";
    }

    int fixtureCode() const { return m_code; }
    GridFileInfo* parent() { return m_parent.grid(); }
    const fs::path& input() const { return m_input; }
    const fs::path& folder() const { return m_folder; }
    CGridEngine& engine() { return m_engine; }

    // Runs Extract into path (type from its extension); returns the result code.
    int run(const Limits& limits, const fs::path& output, const char* outType = nullptr) {
        m_output = output;
        std::memset(&m_newGrid, 0, sizeof m_newGrid);
        std::snprintf(m_newGrid.szFileName, kFileNameSize, "%s", utf8Text(output).c_str());
        std::string type = outType != nullptr ? outType : output.extension().string().substr(1);
        std::snprintf(m_newGrid.szFileType, kFileTypeSize, "%s", type.c_str());
        std::FILE* log = std::fopen(utf8Text(m_logPath).c_str(), "wb");
        int result = -1;
        bool failed = m_engine.Extract(limits.east, limits.west, limits.south, limits.north,
                                       parent(), &m_newGrid, log, &result);
        std::fclose(log);
        EXPECT_EQ(failed, result != 0);
        EXPECT_EQ(m_newGrid.pSubGrids, nullptr);
        return result;
    }
    int runTo(const Limits& limits, const std::string& outType) {
        return run(limits, m_folder / ("output." + outType));
    }

    std::string logText() const { return fileBytes(m_logPath); }
    const fs::path& outputPath() const { return m_output; }
    std::string outputBytes() const { return fileBytes(m_output); }
    ReadBackGrid output() const { return readBack(outputBytes()); }
    const GridFileInfo& newGrid() const { return m_newGrid; }

private:
    fs::path m_folder, m_input, m_output, m_logPath;
    FixtureGrid m_parent;
    GridFileInfo m_newGrid{};
    CGridEngine m_engine;
    int m_code = -1;
};

int fixtureIndex(const GridFileInfo* parent, const std::string& name) {
    for (int i = 0; i < parent->NUM_FILE; ++i)
        if (name == std::string(parent->pSubGrids[i].SUB_NAME))
            return i;
    return -1;
}

// Every written shift is the fixture's value of the node it stands for.
void expectFixtureShifts(const ReadBackGrid& grid, const GridFileInfo* parent, bool wide = false) {
    for (const ReadBackSubGrid& g : grid.subGrids) {
        int i = fixtureIndex(parent, g.name);
        ASSERT_GE(i, 0) << g.name;
        const SubGridInfo& in = parent->pSubGrids[i];
        std::int64_t rowSkip = std::llround((g.south - in.S_LAT) / in.LAT_INC);
        std::int64_t columnSkip = std::llround((g.east - in.E_LONG) / in.LONG_INC);
        std::int64_t columns = std::llround((g.west - g.east) / g.longInc) + 1;
        std::int64_t rows = std::llround((g.north - g.south) / g.latInc) + 1;
        ASSERT_EQ(g.count, rows * columns) << g.name;
        ASSERT_EQ(static_cast<std::int64_t>(g.shifts.size()), g.count) << g.name;
        for (std::int64_t k = 0; k < g.count; ++k) {
            float expected[4];
            fixtureShift(i, rowSkip + k / columns, columnSkip + k % columns, wide, expected);
            for (std::size_t c = 0; c < 4; ++c)
                ASSERT_EQ(g.shifts[static_cast<std::size_t>(k)][c], expected[c])
                    << g.name << " record " << k + 1 << " value " << c;
        }
    }
}

std::vector<std::int64_t> loggedCounts(const std::string& log) {
    std::vector<std::int64_t> counts;
    const std::string key = "    GSCOUNT:  ";
    for (std::size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1))
        counts.push_back(std::atoll(log.c_str() + at + key.size()));
    return counts;
}

std::string withoutCarriageReturns(std::string bytes) {
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
    return bytes;
}

struct Pair {
    const char* name;
    const char* in;
    const char* out;
};

constexpr Pair kPairs[] = {{"ascToAsc", "asc", "asc"},
                           {"binToBin", "gsb", "gsb"},
                           {"ascToBin", "asc", "gsb"},
                           {"binToAsc", "gsb", "asc"}};

std::string pairName(const testing::TestParamInfo<Pair>& info) {
    return info.param.name;
}

class ExtractTransfer : public testing::TestWithParam<Pair> {};

TEST_P(ExtractTransfer, MiddleWindow) {
    Extraction x(std::string("middle_") + GetParam().name, GetParam().in);
    ASSERT_EQ(x.fixtureCode(), 0);
    ASSERT_EQ(x.runTo(kMiddleOfTop02, GetParam().out), kSuccess);
    ReadBackGrid out = x.output();
    ASSERT_EQ(out.subGrids.size(), 1u);
    const ReadBackSubGrid& g = out.subGrids[0];
    EXPECT_EQ(g.name, "TOP02   ");
    EXPECT_EQ(g.south, -29.5 * 3600);
    EXPECT_EQ(g.north, -28.0 * 3600);
    EXPECT_EQ(g.east, -154.5 * 3600);
    EXPECT_EQ(g.west, -151.0 * 3600);
    EXPECT_EQ(g.count, 4 * 8);
    // Record start = 1 row of 13 skipped + 3 columns + 1; every row 13 records further on.
    expectFixtureShifts(out, x.parent());
    EXPECT_TRUE(out.endRecord);
    EXPECT_FALSE(out.trailingBytes);
    EXPECT_EQ(out.numFile, 1);
    EXPECT_EQ(loggedCounts(x.logText()), std::vector<std::int64_t>{32});
    EXPECT_EQ(x.engine().GetProgress(), 100);
    EXPECT_EQ(x.engine().GetSubGridName(), "TOP02   ");
    if (std::string(GetParam().out) == "gsb")
        expectGdalReadsGrid((x.folder() / "output.gsb").string(), out);
}

TEST_P(ExtractTransfer, WholeGridKeepsEverySubGrid) {
    Extraction x(std::string("whole_") + GetParam().name, GetParam().in);
    ASSERT_EQ(x.fixtureCode(), 0);
    ASSERT_EQ(x.runTo(kWholeGrid, GetParam().out), kSuccess);
    ReadBackGrid out = x.output();
    ASSERT_EQ(out.subGrids.size(), 4u);
    std::vector<std::int64_t> counts;
    for (int i = 0; i < 4; ++i) {
        const SubGridInfo& in = x.parent()->pSubGrids[i];
        const ReadBackSubGrid& g = out.subGrids[static_cast<std::size_t>(i)];
        EXPECT_EQ(g.name, in.SUB_NAME);
        EXPECT_EQ(g.parent, in.PARENT);
        EXPECT_EQ(g.count, in.GS_COUNT);
        EXPECT_EQ(g.south, in.S_LAT);
        EXPECT_EQ(g.west, in.W_LONG);
        counts.push_back(g.count);
    }
    expectFixtureShifts(out, x.parent());
    EXPECT_EQ(loggedCounts(x.logText()), counts);
    EXPECT_TRUE(out.endRecord);
    EXPECT_EQ(x.engine().GetProgress(), 100);
    if (std::string(GetParam().out) == "gsb")
        expectGdalReadsGrid((x.folder() / "output.gsb").string(), out);
    // Same encoding: the very bytes of the input but for the stamped VERSION.
    if (std::string(GetParam().in) == GetParam().out) {
        std::string in = fileBytes(x.input()), copy = x.outputBytes();
        std::size_t version = in.find("VERSION ") + 8;
        ASSERT_EQ(copy.size(), in.size());
        EXPECT_EQ(copy.substr(version, 4), "NTv2");
        copy.replace(version + 4, 4, in, version + 4, 4);
        EXPECT_TRUE(copy == in);
    }
}

TEST_P(ExtractTransfer, FailureInTheLastSubGrid) {
    Extraction x(std::string("lastfails_") + GetParam().name, GetParam().in);
    ASSERT_EQ(x.fixtureCode(), 0);
    // Cut the input inside TOP02's records, at a line end for ASCII.
    const bool asciiIn = std::string(GetParam().in) == "asc";
    const SubGridInfo& last = x.parent()->pSubGrids[3];
    std::int64_t cut = asciiIn ? last.posAsciiStart + 42 * 50 : last.lBinaryOffset + 16 * 50;
    fs::resize_file(x.input(), static_cast<std::uintmax_t>(cut));
    EXPECT_EQ(x.runTo(kWholeGrid, GetParam().out),
              asciiIn ? kAsciiShiftReadFailed : kBinaryShiftReadFailed);
    // Three whole sub-grids were written, and none of them stands: no fragment of a grid.
    EXPECT_FALSE(fs::exists(x.outputPath())) << x.outputPath();
    // The sub-grid list is written before any transfer.
    EXPECT_EQ(loggedCounts(x.logText()), (std::vector<std::int64_t>{169, 169, 169, 91}));
}

INSTANTIATE_TEST_SUITE_P(Pairs, ExtractTransfer, testing::ValuesIn(kPairs), pairName);

TEST(Extract, ReadWindowOfAMiddleWindow) {
    FixtureGrid parent;
    ASSERT_TRUE(fixtureHeader(FixtureKind::Nested, {}, "x.gsb", parent));
    std::vector<SubGridInfo> table = parent.table;
    SubGridInfo& e = table[3];
    e.S_LAT = -29.5 * 3600;
    e.N_LAT = -28.0 * 3600;
    e.E_LONG = -154.5 * 3600;
    e.W_LONG = -151.0 * 3600;
    ReadWindow w = CGridEngine::ComputeReadWindow(parent.table.data(), table.data(), 3);
    EXPECT_EQ(w.rowSkip, 1);
    EXPECT_EQ(w.columnSkip, 3);
    EXPECT_EQ(w.inputColumns, 13);
    EXPECT_EQ(w.start, 17);
    w = CGridEngine::ComputeReadWindow(parent.table.data(), parent.table.data(), 0);
    EXPECT_EQ(w.start, 1);
}

TEST(Extract, LogSection) {
    Extraction x("log", "gsb");
    ASSERT_EQ(x.fixtureCode(), 0);
    fs::path output = x.folder() / "east153.asc";
    ASSERT_EQ(x.run({153.0, 151.0, 29.5, 28.0}, output), kSuccess);
    EXPECT_EQ(x.logText(), "Beginning new Extraction.\r\n"
                           "NTv2 Grid file:    " +
                               x.input().string() +
                               "\r\n"
                               "Extract to file:   " +
                               output.string() +
                               "\r\n\r\n"
                               "Extracting sub grids...\r\n\r\n"
                               "    SUB_NAME:     TOP02   \r\n"
                               "    N_LAT:      -28.000000d\r\n"
                               "    S_LAT:      -29.500000d\r\n"
                               "    W_LONG:     151.000000d\r\n"
                               "    E_LONG:     153.000000d\r\n"
                               "    LAT_INC:          1800s\r\n"
                               "    LONG_INC:         1800s\r\n"
                               "    GSCOUNT:            20\r\n\r\n");
}

struct UnitCase {
    const char* name;
    const char* gsType;
};

class ExtractAngleUnit : public testing::TestWithParam<UnitCase> {};

// The header reader gives seconds whatever the unit; the copy carries the grid's own unit.
TEST_P(ExtractAngleUnit, WholeGridCopyIsTheInput) {
    for (const char* type : {"gsb", "asc"}) {
        FixtureOptions options;
        options.gsType = GetParam().gsType;
        Extraction x(std::string("unit_") + GetParam().name + type, type, options);
        ASSERT_EQ(x.fixtureCode(), 0);
        ASSERT_EQ(x.runTo(kWholeGrid, type), kSuccess);
        std::string in = fileBytes(x.input()), copy = x.outputBytes();
        std::size_t version = in.find("VERSION ") + 12;
        ASSERT_EQ(copy.size(), in.size());
        copy.replace(version, 4, in, version, 4);
        EXPECT_TRUE(copy == in) << type;
        if (std::string(GetParam().gsType) == "RADIANS") {
            ReadBackGrid out = x.output();
            EXPECT_NEAR(out.subGrids[0].south, -36.0 * 3.14159265358979 / 180.0, 1e-6);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Units, ExtractAngleUnit,
                         testing::Values(UnitCase{"radians", "RADIANS"},
                                         UnitCase{"degrees", "DEGREES"},
                                         UnitCase{"minutes", "MINUTES"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    const char* inType; // as the parent record says
    const char* outName;
    Limits limits;
    int code;
};

class ExtractRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(ExtractRefusal, NothingCreatedNothingLogged) {
    Extraction x(std::string("refuse_") + GetParam().name, "gsb");
    ASSERT_EQ(x.fixtureCode(), 0);
    std::snprintf(x.parent()->szFileType, kFileTypeSize, "%s", GetParam().inType);
    fs::path output = x.folder() / GetParam().outName;
    EXPECT_EQ(x.run(GetParam().limits, output), GetParam().code);
    EXPECT_FALSE(fs::exists(output));
    EXPECT_EQ(x.logText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ExtractRefusal,
    testing::Values(
        RefusalCase{"outputType", "gsb", "new.txt", kWholeGrid, kOutputTypeUnsupported},
        RefusalCase{"inputType", "txt", "new.gsb", kWholeGrid, kInputTypeUnsupported},
        RefusalCase{
            "noSubGrid", "gsb", "new.gsb", {120.0, 110.0, 50.0, 45.0}, kNoSubGridsInLimits}),
    [](const auto& info) { return std::string(info.param.name); });

// A device is refused before it is opened: /dev/full would take the grid as a full disk,
// a pipe would block the open until somebody reads it.
TEST(Extract, DeviceAsOutputIsRefused) {
    for (const char* type : {"gsb", "asc"}) {
        Extraction x(std::string("device_") + type, type);
        ASSERT_EQ(x.fixtureCode(), 0);
#if defined(_WIN32)
        const char* device = "NUL";
#else
        const char* device = "/dev/full";
#endif
        EXPECT_EQ(x.run(kWholeGrid, device, type), kOutputNotRegular) << type;
        EXPECT_TRUE(x.logText().empty()) << x.logText();
    }
}

struct SameFileCase {
    const char* name;
    // False when this file system has no such links (Wine has no symbolic links).
    bool (*make)(const fs::path& input, const fs::path& alias);
};

class ExtractSameFile : public testing::TestWithParam<SameFileCase> {};

// Opening the output empties it: through any alias of the input that would lose the input.
TEST_P(ExtractSameFile, InputSurvives) {
    Extraction x(std::string("same_") + GetParam().name, "gsb");
    ASSERT_EQ(x.fixtureCode(), 0);
    const std::string before = fileBytes(x.input());
    fs::create_directories(x.folder() / "sub");
    fs::path alias = x.folder() / "sub" / "alias.gsb";
    if (!GetParam().make(x.input(), alias))
        GTEST_SKIP() << "no " << GetParam().name << " on this file system";
    EXPECT_EQ(x.run(kWholeGrid, alias), kSameInputAndOutput);
    EXPECT_TRUE(fileBytes(x.input()) == before);
    EXPECT_EQ(x.logText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Aliases, ExtractSameFile,
    testing::Values(
        SameFileCase{"symlink",
                     [](const fs::path& in, const fs::path& alias) {
                         std::error_code error;
                         fs::create_symlink(in, alias, error);
                         return !error;
                     }},
        SameFileCase{"hardLink",
                     [](const fs::path& in, const fs::path& alias) {
                         std::error_code error;
                         fs::create_hard_link(in, alias, error);
                         return !error;
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Extract, SameFileBySpelling) {
    Extraction x("same_spelling", "gsb");
    ASSERT_EQ(x.fixtureCode(), 0);
    const std::string before = fileBytes(x.input());
    fs::create_directories(x.folder() / "sub");
    fs::path spelled = x.folder() / "sub" / ".." / "." / "input.gsb";
    EXPECT_EQ(x.run(kWholeGrid, spelled), kSameInputAndOutput);
    EXPECT_TRUE(fileBytes(x.input()) == before);
}

TEST(Extract, WideValuesReadByColumns) {
    FixtureOptions options;
    options.wideValues = true;
    Extraction x("wide", "asc", options);
    ASSERT_EQ(x.fixtureCode(), 0);
    // The fixture does put values of 100 or more against their neighbours.
    EXPECT_NE(fileBytes(x.input()).find("100.125000-99.000000"), std::string::npos);
    ASSERT_EQ(x.runTo(kWholeGrid, "gsb"), kSuccess);
    expectFixtureShifts(x.output(), x.parent(), true);
}

// An ASCII input is read by position: lines of any other length must be refused, not
// misread.
TEST(Extract, AsciiLinesNotOf42BytesAreRefused) {
    {
        Extraction x("lfonly", "asc");
        ASSERT_EQ(x.fixtureCode(), 0);
        std::string bytes = fileBytes(x.input());
        std::string lf = withoutCarriageReturns(bytes);
        std::ofstream(x.input(), std::ios::binary) << lf;
        // The LF-only file's own offsets: one byte less per line before each sub-grid.
        for (int i = 0; i < 4; ++i) {
            SubGridInfo& g = x.parent()->pSubGrids[i];
            g.posAsciiStart -= std::count(bytes.begin(), bytes.begin() + g.posAsciiStart, '\n');
        }
        EXPECT_EQ(x.runTo(kWholeGrid, "gsb"), kAsciiShiftReadFailed);
    }
    {
        Extraction x("shiftedrow", "asc");
        ASSERT_EQ(x.fixtureCode(), 0);
        // Widen a record of TOP02 that lies outside the window: only the later rows move.
        std::string bytes = fileBytes(x.input());
        std::size_t line =
            static_cast<std::size_t>(x.parent()->pSubGrids[3].posAsciiStart) + 42 * 13;
        bytes.replace(line, 10, "1000.000000");
        std::ofstream(x.input(), std::ios::binary) << bytes;
        EXPECT_EQ(x.runTo(kMiddleOfTop02, "gsb"), kAsciiShiftReadFailed);
    }
}

// Rows wider than one read are read in several blocks.
TEST(Extract, RowsWiderThanOneRead) {
    FixtureOptions options;
    options.nodes = 3 * 40000;
    options.columns = 40000; // 10S, from 110E eastward every 10"
    const Limits whole = {230.0, 100.0, 11.0, 9.0};
    const Limits middle = {110.0 + 35000 * 10.0 / 3600, 110.0 + 1000 * 10.0 / 3600, 11.0, 9.0};
    for (const Pair& pair : kPairs) {
        Extraction x(std::string("wide_rows_") + pair.name, pair.in, options, FixtureKind::Large);
        ASSERT_EQ(x.fixtureCode(), 0);
        for (const Limits& limits : {whole, middle}) {
            ASSERT_EQ(x.runTo(limits, pair.out), kSuccess) << pair.name;
            ReadBackGrid out = x.output();
            ASSERT_EQ(out.subGrids.size(), 1u);
            EXPECT_GT(out.subGrids[0].count, 2 * 16384) << pair.name;
            expectFixtureShifts(out, x.parent());
            EXPECT_TRUE(out.endRecord);
        }
    }
}

} // namespace
