// Fault injection through tessel-cli: each row sets up one fault around a real extraction and
// checks the exit status and message, what the log says, that the master grid's bytes are
// unchanged and that no file stands where the run was refused or failed.
#include "CliRunner.h"
#include "TestFiles.h"
#include "FixtureGrids.h"
#include "Geodesy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
constexpr char kEarlierLog[] = "log of an earlier run\r\n";
constexpr char kAborted[] = "Grid extraction aborted.\n";
// MID01 of the nested fixture: 32S..34S, 152E..154E.
const std::vector<std::string> kLimits = {"--limits", "32", "34", "154", "152"};

// What one row starts from: a scratch folder with the master grid in both encodings.
struct Scene {
    fs::path dir;
    std::string gsb, asc; // master grids
    std::string grid;     // GRID argument of the row
    std::string newGrid;  // NEWGRID argument
    std::string cwd;      // empty: the test's own
    std::string checked;  // the file whose bytes must survive; the master binary by default
    std::string skip;     // non-empty: why this row cannot run here
};

// Message on stderr before the log, or the run's outcome: on stdout for success, on stderr
// for a failure.
enum class Where { Refused, Run };

struct FaultCase {
    const char* name;
    std::function<void(Scene&)> arrange;
    int status;
    const char* message;
    Where where;
    // The system's words after the aborted line, where a create or write failed.
    const char* reason = nullptr;
};

// A path whose folders and name together exceed the 600 characters a header record holds.
fs::path deepFolder(const fs::path& base) {
    fs::path p = base;
    for (int i = 0; i < 3; ++i)
        p /= std::string(200, static_cast<char>('a' + i));
    fs::create_directories(p);
    return p;
}

const char* kSame = "The input and output file names can not be the same.\n";
const char* kNotOpened = "The output grid file could not be opened for writing.\n";
const char* kCorrupt = "The specified grid file is corrupt.\n";
const char* kErrors = "The specified grid file contains errors.\n";
const char* kTooLong = "The grid file name is too long: at most 600 characters are supported.\n";
const char* kDone = "The new grid file was successfully extracted.\n";
const char* kNotRegular =
    "The output path is not a regular file: devices, pipes and folders are refused.\n";

const FaultCase kCases[] = {
    // A device or a pipe is refused before it is opened (a pipe's open would block).
    {"binary output linked to a device",
     [](Scene& s) {
         fs::create_symlink("/dev/full", s.dir / "full.gsb");
         s.newGrid = (s.dir / "full.gsb").string();
     },
     17, kNotRegular, Where::Refused},
    {"ASCII output linked to a device",
     [](Scene& s) {
         fs::create_symlink("/dev/full", s.dir / "full.asc");
         s.newGrid = (s.dir / "full.asc").string();
     },
     17, kNotRegular, Where::Refused},
    {"output is a device", [](Scene& s) { s.newGrid = "/dev/null"; }, 17, kNotRegular,
     Where::Refused},
    {"output is a pipe",
     [](Scene& s) {
         ASSERT_EQ(mkfifo((s.dir / "pipe.gsb").c_str(), 0600), 0);
         s.newGrid = (s.dir / "pipe.gsb").string();
     },
     17, kNotRegular, Where::Refused},
    {"output is a folder",
     [](Scene& s) {
         fs::create_directory(s.dir / "folder.gsb");
         s.newGrid = (s.dir / "folder.gsb").string();
     },
     17, kNotRegular, Where::Refused},
    {"output folder missing", [](Scene& s) { s.newGrid = (s.dir / "gone" / "new.gsb").string(); },
     9, kNotOpened, Where::Run, "The system says: No such file or directory.\n"},
    {"output folder read-only",
     [](Scene& s) {
         // Root ignores permission bits, so that case needs another user.
         if (geteuid() == 0) {
             s.skip = "running as root, which writes into read-only folders";
             return;
         }
         fs::create_directory(s.dir / "locked");
         fs::permissions(s.dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
         s.newGrid = (s.dir / "locked" / "new.gsb").string();
     },
     9, kNotOpened, Where::Run},
    {"output folder where nobody may create files (/sys)",
     [](Scene& s) { s.newGrid = "/sys/tessel-new.gsb"; }, 9, kNotOpened, Where::Run,
     "The system says: Permission denied.\n"},
    {"binary input truncated inside a sub-grid",
     [](Scene& s) {
         std::string bytes = fileBytes(s.gsb);
         s.grid = (s.dir / "cut.gsb").string();
         writeBytes(s.grid, bytes.substr(0, bytes.size() / 2));
         s.checked = s.grid;
     },
     3, kCorrupt, Where::Refused},
    {"ASCII input truncated inside a sub-grid",
     [](Scene& s) {
         std::string bytes = fileBytes(s.asc);
         s.grid = (s.dir / "cut.asc").string();
         writeBytes(s.grid, bytes.substr(0, bytes.size() / 2));
         s.checked = s.grid;
     },
     3, kCorrupt, Where::Refused},
    {"binary header text holding a control byte",
     [](Scene& s) {
         // SYSTEM_T "GDA94" as "GDA\x194": copied to an ASCII grid it would not read back
         // (found by fuzz_extraction).
         std::string bytes = fileBytes(s.gsb);
         bytes[6 * 16 + 8 + 3] = '\x19';
         s.grid = (s.dir / "control.gsb").string();
         writeBytes(s.grid, bytes);
         s.checked = s.grid;
         s.newGrid = (s.dir / "new.asc").string();
     },
     3, kCorrupt, Where::Refused},
    {"ASCII header text holding a lone CR",
     [](Scene& s) {
         // SYSTEM_T "GDA94" as "GD\r94": copied to a binary grid it would not read back
         // (found by fuzz_extraction).
         std::string bytes = fileBytes(s.asc);
         const std::size_t at = bytes.find("SYSTEM_TGDA94");
         ASSERT_NE(at, std::string::npos);
         bytes[at + 10] = '\r';
         s.grid = (s.dir / "control.asc").string();
         writeBytes(s.grid, bytes);
         s.checked = s.grid;
     },
     3, kCorrupt, Where::Refused},
    {"binary header with an ellipsoid axis of 1e300 metres",
     [](Scene& s) {
         // Printed into an ASCII grid, a header line no reader takes (found by fuzz_extraction).
         std::string bytes = fileBytes(s.gsb);
         const double axis = 1e300; // MAJOR_F, the overview's eighth record
         std::memcpy(&bytes[7 * 16 + 8], &axis, sizeof axis);
         s.grid = (s.dir / "axis.gsb").string();
         writeBytes(s.grid, bytes);
         s.checked = s.grid;
         s.newGrid = (s.dir / "new.asc").string();
     },
     4, kErrors, Where::Refused},
    {"new grid is the input through a symlink",
     [](Scene& s) {
         fs::create_symlink(s.gsb, s.dir / "link.gsb");
         s.newGrid = (s.dir / "link.gsb").string();
     },
     11, kSame, Where::Refused},
    {"new grid is the input through a hard link",
     [](Scene& s) {
         fs::create_hard_link(s.gsb, s.dir / "hard.gsb");
         s.newGrid = (s.dir / "hard.gsb").string();
     },
     11, kSame, Where::Refused},
    {"new grid is the input by a relative path",
     [](Scene& s) {
         fs::create_directory(s.dir / "sub");
         s.cwd = (s.dir / "sub").string();
         s.newGrid = "../master.gsb";
     },
     11, kSame, Where::Refused},
    {"new grid is the input in other letter case",
     [](Scene& s) { s.newGrid = (s.dir / "MASTER.GSB").string(); }, 11, kSame, Where::Refused},
    {"paths with spaces and non-ASCII letters",
     [](Scene& s) {
         const fs::path folder = s.dir / "Netze mit Leerzeichen Küste";
         fs::create_directory(folder);
         fs::create_directory(s.dir / "Ausgabe ø é");
         s.grid = (folder / "Maßgitter Ä 1.gsb").string();
         fs::copy_file(s.gsb, s.grid);
         s.checked = s.grid;
         s.newGrid = (s.dir / "Ausgabe ø é" / "neues Gitter ñ.asc").string();
     },
     0, kDone, Where::Run},
    {"input path longer than the header field",
     [](Scene& s) {
         s.grid = (deepFolder(s.dir) / "master.gsb").string();
         fs::copy_file(s.gsb, s.grid);
         s.checked = s.grid;
     },
     16, kTooLong, Where::Refused},
    {"new path longer than the header field",
     [](Scene& s) { s.newGrid = (deepFolder(s.dir) / "new.gsb").string(); }, 16, kTooLong,
     Where::Refused},
    {"ASCII input with LF line ends",
     [](Scene& s) {
         std::string lf;
         for (char c : fileBytes(s.asc))
             if (c != '\r')
                 lf += c;
         s.grid = (s.dir / "unix.asc").string();
         writeBytes(s.grid, lf);
         s.checked = s.grid;
     },
     4, kErrors, Where::Refused},
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class CliFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(CliFaults, ClearOutcomeLoggedAndInputIntact) {
    const FaultCase& c = GetParam();
    Scene s;
    s.dir = scratchFolder(std::string("faults/") +
                          testing::UnitTest::GetInstance()->current_test_info()->name());
    s.gsb = (s.dir / "master.gsb").string();
    s.asc = (s.dir / "master.asc").string();
    ASSERT_EQ(writeFixtureGrid(s.gsb, FixtureKind::Nested), 0);
    ASSERT_EQ(writeFixtureGrid(s.asc, FixtureKind::Nested), 0);
    s.grid = s.checked = s.gsb;
    s.newGrid = (s.dir / "new.gsb").string();
    c.arrange(s);
    if (!s.skip.empty())
        GTEST_SKIP() << s.skip;
    const std::uint64_t before = checksum(fileBytes(s.checked));
    const std::uint64_t masterBefore = checksum(fileBytes(s.gsb));
    const fs::path log = s.dir / "tessel.log";
    writeBytes(log, kEarlierLog);

    std::vector<std::string> args = {"extract", s.grid,  s.newGrid,
                                     "--quiet", "--log", log.string()};
    args.insert(args.end(), kLimits.begin(), kLimits.end());
    const CliRun run = runCli(args, s.cwd);

    EXPECT_EQ(run.status, c.status) << run.err;
    const std::string logText = fileBytes(log);
    if (c.where == Where::Refused) {
        EXPECT_TRUE(run.err.starts_with("tessel-cli: ")) << run.err;
        EXPECT_TRUE(run.err.ends_with(std::string(": ") + c.message)) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_EQ(logText, kEarlierLog) << "a refused run must leave the log alone";
    } else {
        const std::string outcome = c.status == 0 ? c.message
                                    : std::string(c.message) + kAborted +
                                          (c.reason != nullptr ? c.reason : "");
        // --quiet: a success prints nothing; a failure names the new file first.
        if (c.status == 0)
            EXPECT_EQ(run.out, "");
        else
            EXPECT_EQ(run.err, "tessel-cli: " + s.newGrid + ": " + outcome);
        EXPECT_TRUE((c.status == 0 ? run.err : run.out).empty());
        // The log was emptied for this run and tells the same, lines ending CR LF.
        auto crlf = [](std::string t) {
            std::string r;
            for (char ch : t)
                r += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
            return r;
        };
        EXPECT_EQ(logText.find(kEarlierLog), std::string::npos);
        EXPECT_NE(logText.find(crlf(outcome + "\n\n")), std::string::npos) << logText;
    }
    EXPECT_EQ(checksum(fileBytes(s.checked)), before) << "the input grid changed";
    EXPECT_EQ(checksum(fileBytes(s.gsb)), masterBefore) << "the master grid changed";

    if (c.status == 0) {
        // The new grid opens like any other and names the paths in the log.
        GridFileInfo info{};
        int code = -1;
        ReadGridFileHeader(s.newGrid.c_str(), "asc", &info, &code);
        EXPECT_EQ(code, 0);
        EXPECT_GT(info.NUM_FILE, 0);
        FreeGridFileHeader(&info);
        EXPECT_NE(logText.find("NTv2 Grid file:    " + s.grid + "\r\n"), std::string::npos);
        EXPECT_NE(logText.find("Extract to file:   " + s.newGrid + "\r\n"), std::string::npos);
    } else if (c.status != 11 && c.status != 17) {
        // Nothing was created: not even an empty or partial new grid. (A full disk keeps its
        // device; the same-file rows name the master itself.)
        const fs::path made = s.cwd.empty() ? fs::path(s.newGrid) : fs::path(s.cwd) / s.newGrid;
        std::error_code ec;
        EXPECT_FALSE(fs::exists(made, ec)) << made;
    }
}

std::string rowName(const testing::TestParamInfo<FaultCase>& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, CliFaults, testing::ValuesIn(kCases), rowName);
} // namespace
