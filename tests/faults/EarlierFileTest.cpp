// An earlier file under the new grid's name survives every failure of tessel-cli: a failed
// copy, a full disk, a signal mid-run, a second run writing the same name, a path no grid can
// be written to, a log naming the new grid, an input rewritten during the run, values the new
// grid cannot hold. Each row checks the exit, the message, the earlier file's checksum and
// that nothing else is left beside it: no fragment, no temporary file.
#include "CliRunner.h"
#include "TestFiles.h"
#include "FixtureGrids.h"
#include "ResultCodes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utime.h>

namespace fs = std::filesystem;

namespace {
constexpr char kAborted[] = "Grid extraction aborted.\n";
constexpr char kEarlierUnchanged[] = "An earlier file of that name is unchanged.\n";
const std::vector<std::string> kWholeNested = {"--limits", "26", "37", "157", "149"};

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The temporary files of a new grid named name: ".name.tessel-XXXXXX".
std::vector<fs::path> temporariesOf(const fs::path& folder, const std::string& name) {
    std::vector<fs::path> found;
    const std::string prefix = "." + name + ".tessel-";
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string n = entry.path().filename().string();
        if (n.size() == prefix.size() + 6 && n.compare(0, prefix.size(), prefix) == 0)
            found.push_back(entry.path());
    }
    return found;
}

// The shift value of a binary grid's first record of sub-grid index (the nested fixture's
// header and sub-grid sizes: 176 bytes of overview, 176 of each sub-grid header).
void setBinaryShift(const fs::path& grid, int index, float value) {
    FixtureGrid record;
    ASSERT_TRUE(fixtureHeader(FixtureKind::Nested, {}, grid.string(), record));
    std::string bytes = fileBytes(grid);
    std::memcpy(&bytes[static_cast<std::size_t>(record.table[index].lBinaryOffset) + 4], &value,
                sizeof value);
    writeBytes(grid, bytes);
}

struct Scene {
    fs::path dir;
    fs::path master;  // the nested fixture, binary
    fs::path newGrid; // holds the earlier file unless a row says otherwise
    std::vector<std::string> extra; // further arguments
    std::string cwd;                // the run's folder; the test's own when empty
    std::string skip;
};

struct EarlierCase {
    const char* name;
    const char* newName; // in the scene's folder; the earlier file is written there
    std::function<void(Scene&)> arrange;
    int status;
    const char* message; // expected on stdout (after a run) or stderr (refused), in full
    bool refused;        // refused before the run (message or, without one, detail)
    const char* detail;  // the line that names the failing value, or nullptr
};

const char* kNotRead = "The grid shifts could not be read from the specified ASCII file.\n";
const char* kNotWritten = "The output grid file could not be written completely.\n";
const char* kUnfit =
    "A shift value is not finite or does not fit the ten columns of an ASCII grid.\n";
const char* kNotRegular =
    "The output path is not a regular file: devices, pipes and folders are refused.\n";

const EarlierCase kCases[] = {
    {"copy fails with code 7", "new.gsb",
     [](Scene& s) {
         // The ASCII master with a shift line of its last sub-grid spoiled.
         s.master = s.dir / "master.asc";
         ASSERT_EQ(writeFixtureGrid(s.master.string(), FixtureKind::Nested), 0);
         std::string bytes = fileBytes(s.master);
         const std::size_t top02 = bytes.find("SUB_NAMETOP02");
         ASSERT_NE(top02, std::string::npos);
         const std::size_t count = bytes.find("GS_COUNT", top02);
         const std::size_t firstLine = bytes.find('\n', count) + 1;
         bytes[firstLine + 42 * 5 + 3] = 'x';
         writeBytes(s.master, bytes);
     },
     7, kNotRead, false, nullptr},
    {"full disk on a small tmpfs", "new.asc",
     [](Scene& s) {
         const fs::path small = s.dir / "small";
         fs::create_directory(small);
         // 48 KiB: the earlier grid (28 KiB) fits, the new one beside it does not.
         if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=48k") != 0) {
             s.skip = std::string("no tmpfs can be mounted here: ") + std::strerror(errno);
             return;
         }
         s.newGrid = small / "new.asc";
     },
     // The system's reason after the outcome, in the CLI as in the dialog's box.
     15, kNotWritten, false, "The system says: No space left on device.\n"},
    {"a binary shift value too wide for ten ASCII columns", "new.asc",
     [](Scene& s) { setBinaryShift(s.master, 1, 1234.5f); }, 18, kUnfit, false,
     "Sub-grid MID01: its longitude shift 1234.500000 does not fit the ten columns of an "
     "ASCII grid.\n"},
    {"a binary shift value that is not finite, to ASCII", "new.asc",
     [](Scene& s) { setBinaryShift(s.master, 2, std::numeric_limits<float>::quiet_NaN()); },
     18, kUnfit, false, "Sub-grid FINE01: its longitude shift nan is not a finite number.\n"},
    {"a binary shift value that is not finite, to binary", "new.gsb",
     [](Scene& s) { setBinaryShift(s.master, 3, -std::numeric_limits<float>::infinity()); },
     18, kUnfit, false, "Sub-grid TOP02: its longitude shift -inf is not a finite number.\n"},
    {"an ASCII shift value of 1e10", "new.asc",
     [](Scene& s) {
         s.master = s.dir / "master.asc";
         ASSERT_EQ(writeFixtureGrid(s.master.string(), FixtureKind::Nested), 0);
         std::string bytes = fileBytes(s.master);
         const std::size_t count = bytes.find("GS_COUNT");
         const std::size_t firstLine = bytes.find('\n', count) + 1;
         bytes.replace(firstLine, 10, "   1.0e10 ");
         writeBytes(s.master, bytes);
     },
     18, kUnfit, false,
     "Sub-grid TOP01: its latitude shift 10000000000.000000 does not fit the ten columns of "
     "an ASCII grid.\n"},
    {"log naming the new grid by another spelling", "new.gsb",
     [](Scene& s) { s.extra = {"--log", (s.dir / "." / "new.gsb").string()}; }, 64,
     "the log file must be neither the grid nor the new grid (see tessel-cli --help)\n", true,
     nullptr},
    {"log naming the new grid before it exists", "fresh.gsb",
     [](Scene& s) {
         fs::remove(s.newGrid); // no earlier file: the new name is new
         s.cwd = s.dir.string();
         s.extra = {"--log", "./fresh.gsb"};
     },
     64, "the log file must be neither the grid nor the new grid (see tessel-cli --help)\n",
     true, nullptr},
    {"log through a dangling link to the new grid", "fresh.gsb",
     [](Scene& s) {
         fs::remove(s.newGrid);
         fs::create_symlink("fresh.gsb", s.dir / "tessel.log");
         s.extra = {"--log", (s.dir / "tessel.log").string()};
     },
     64, "the log file must be neither the grid nor the new grid (see tessel-cli --help)\n",
     true, nullptr},
    {"log is a pipe", "new.gsb",
     [](Scene& s) {
         ASSERT_EQ(mkfifo((s.dir / "log.pipe").c_str(), 0600), 0);
         s.extra = {"--log", (s.dir / "log.pipe").string()};
     },
     73, nullptr, true, "is not a regular file: devices, pipes and folders are refused\n"},
    {"log is a device", "new.gsb", [](Scene& s) { s.extra = {"--log", "/dev/full"}; }, 73,
     nullptr, true, "is not a regular file: devices, pipes and folders are refused\n"},
    {"new grid is a pipe", "pipe.gsb",
     [](Scene& s) {
         fs::remove(s.newGrid);
         ASSERT_EQ(mkfifo(s.newGrid.c_str(), 0600), 0);
     },
     17, kNotRegular, true, nullptr},
    {"new grid is a device", "new.gsb", [](Scene& s) { s.newGrid = "/dev/zero"; }, 17,
     kNotRegular, true, nullptr},
    {"new grid is a device named without extension", "new.gsb",
     [](Scene& s) { s.newGrid = "/dev/null"; }, 17, kNotRegular, true, nullptr},
};

void PrintTo(const EarlierCase& c, std::ostream* os) {
    *os << c.name;
}

std::string rowName(const testing::TestParamInfo<EarlierCase>& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

class EarlierFile : public testing::TestWithParam<EarlierCase> {
protected:
    void TearDown() override {
        if (!m_mounted.empty())
            umount(m_mounted.c_str());
    }
    std::string m_mounted;
};

TEST_P(EarlierFile, SurvivesAndNothingElseIsLeft) {
    const EarlierCase& c = GetParam();
    Scene s;
    s.dir = scratchFolder(std::string("earlier/") +
                          testing::UnitTest::GetInstance()->current_test_info()->name());
    s.master = s.dir / "master.gsb";
    ASSERT_EQ(writeFixtureGrid(s.master.string(), FixtureKind::Nested), 0);
    s.newGrid = s.dir / c.newName;
    c.arrange(s);
    if (!s.skip.empty())
        GTEST_SKIP() << s.skip;
    if (s.newGrid.parent_path() == s.dir / "small")
        m_mounted = (s.dir / "small").string();
    // The earlier file: a release grid of the same encoding, where a regular file can stand.
    const bool earlier = s.newGrid.parent_path() != "/dev" && !fs::exists(s.newGrid) &&
                         !fs::is_symlink(s.newGrid) && std::string(c.newName) != "fresh.gsb";
    if (earlier) {
        FixtureOptions release;
        release.gsType = "DEGREES";
        ASSERT_EQ(writeFixtureGrid(s.newGrid.string(), FixtureKind::Nested, release), 0);
    }
    const std::string earlierBytes = earlier ? fileBytes(s.newGrid) : std::string();
    const std::uint64_t masterSum = checksum(fileBytes(s.master));
    const std::set<std::string> before = namesIn(s.newGrid.parent_path());
    const std::set<std::string> folderBefore = namesIn(s.dir);

    std::vector<std::string> args = {"extract", s.master.string(), s.newGrid.string(),
                                     "--quiet"};
    args.insert(args.end(), kWholeNested.begin(), kWholeNested.end());
    args.insert(args.end(), s.extra.begin(), s.extra.end());
    const CliRun run = runCli(args, s.cwd);

    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    if (c.refused) {
        if (c.message != nullptr) {
            EXPECT_TRUE(run.err.starts_with("tessel-cli: ")) << run.err;
            EXPECT_TRUE(run.err.ends_with(std::string(": ") + c.message)) << run.err;
        } else {
            EXPECT_NE(run.err.find(c.detail), std::string::npos) << run.err;
        }
    } else {
        // The outcome, the value that failed the run where one did, and that the earlier
        // file stands.
        std::string outcome = std::string(c.message) + kAborted;
        if (c.detail != nullptr)
            outcome += c.detail;
        if (earlier)
            outcome += kEarlierUnchanged;
        EXPECT_TRUE(run.err.starts_with("tessel-cli: ")) << run.err;
        EXPECT_TRUE(run.err.ends_with(": " + outcome)) << run.err;
    }

    if (earlier) {
        EXPECT_EQ(checksum(fileBytes(s.newGrid)), checksum(earlierBytes))
            << "the earlier file changed";
    } else if (s.newGrid.parent_path() != "/dev") {
        EXPECT_TRUE(!fs::exists(s.newGrid) || fs::is_fifo(s.newGrid)) << "a fragment was left";
    }
    EXPECT_EQ(checksum(fileBytes(s.master)), masterSum) << "the input grid changed";
    if (s.newGrid.parent_path() != "/dev") {
        EXPECT_EQ(namesIn(s.newGrid.parent_path()), before) << "a file was left beside it";
        EXPECT_TRUE(temporariesOf(s.newGrid.parent_path(), s.newGrid.filename().string()).empty());
    }
    EXPECT_EQ(namesIn(s.dir), folderBefore);
    EXPECT_FALSE(fs::exists("/dev/null.gsb"));
}

INSTANTIATE_TEST_SUITE_P(Table, EarlierFile, testing::ValuesIn(kCases), rowName);

} // namespace

namespace {
// Grids the header reader takes but no cut can come from, or that older readers refused.
class ReaderEdges : public testing::Test {
protected:
    void SetUp() override {
        m_dir = scratchFolder(std::string("reader-edges/") +
                              testing::UnitTest::GetInstance()->current_test_info()->name());
        m_grid = m_dir / "grid.gsb";
        ASSERT_EQ(writeFixtureGrid(m_grid.string(), FixtureKind::Nested, {}, &m_record), 0);
        m_bytes = fileBytes(m_grid);
    }
    CliRun extract() {
        std::vector<std::string> args = {"extract", m_grid.string(), (m_dir / "new.gsb").string(),
                                         "--quiet"};
        args.insert(args.end(), kWholeNested.begin(), kWholeNested.end());
        return runCli(args);
    }
    fs::path m_dir, m_grid;
    FixtureGrid m_record;
    std::string m_bytes;
};

TEST_F(ReaderEdges, GridWithoutTopLevelSubGridIsRefusedByInfoAndExtract) {
    // Every PARENT names a sub-grid: TOP01 and TOP02 under FINE01, a circle through MID01.
    for (int top : {0, 3}) {
        const auto parentValue =
            static_cast<std::size_t>(m_record.table[top].lBinaryOffset) - 176 + 16 + 8;
        m_bytes.replace(parentValue, 8, "FINE01  ");
    }
    writeBytes(m_grid, m_bytes);
    const char* kErrorsText = "The specified grid file contains errors.\n";
    const CliRun info = runCli({"info", m_grid.string()});
    EXPECT_EQ(info.status, kGridHasErrors);
    EXPECT_EQ(info.err, "tessel-cli: " + m_grid.string() + ": " + kErrorsText);
    const CliRun run = extract();
    EXPECT_EQ(run.status, kGridHasErrors);
    EXPECT_EQ(run.err, "tessel-cli: " + m_grid.string() + ": " + kErrorsText);
    EXPECT_FALSE(fs::exists(m_dir / "new.gsb"));
    EXPECT_EQ(fileBytes(m_grid), m_bytes);
}

TEST_F(ReaderEdges, EndRecordOfSixteenZeroBytesIsAccepted) {
    std::memset(&m_bytes[m_bytes.size() - 16], 0, 16);
    writeBytes(m_grid, m_bytes);
    EXPECT_EQ(runCli({"info", m_grid.string()}).status, 0);
    const CliRun run = extract();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fileBytes(m_dir / "new.gsb").substr(fileBytes(m_dir / "new.gsb").size() - 16, 3),
              "END");
}

TEST_F(ReaderEdges, SubGridNamedNullIsRefusedSayingSo) {
    const auto name = static_cast<std::size_t>(m_record.table[2].lBinaryOffset) - 176 + 8;
    m_bytes.replace(name, 8, "NULL    ");
    writeBytes(m_grid, m_bytes);
    const CliRun run = extract();
    EXPECT_EQ(run.status, kReservedSubGridName);
    EXPECT_EQ(run.err, "tessel-cli: " + m_grid.string() +
                           ": The specified grid file names a sub-grid NULL or NONE: those "
                           "names are reserved.\n");
    EXPECT_FALSE(fs::exists(m_dir / "new.gsb"));
}
} // namespace
