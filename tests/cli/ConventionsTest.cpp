// tessel-cli keeps the conventions scripts expect of a command-line tool: failures on stderr,
// short and --opt=value spellings, no grid written to the standard output, every exit status
// in the usage text.
#include "CliRunner.h"
#include "ResultCodes.h"

#include "TestFiles.h"
#include "Version.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
// These tests run tessel-cli as a separate process and judge it by what a script sees: exit
// status, standard output, standard error and the files left behind. The fixture gives each test a
// folder with a private copy of the installed New Zealand grid, and skips the test where that grid
// is absent. Most tests walk a table of command lines through runCli and compare each result with
// its row. The full-disk test goes through the shell instead, because it has to choose where the
// standard output leads.
const fs::path kNzGrid = TESSEL_NZ_GRID;
const char kDone[] = "The new grid file was successfully extracted.\n";

// Takes a by value, so the caller's list stays as it was and can serve several cases; the
// arguments of b follow those of a.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The names in a folder, for "nothing was written".
std::vector<std::string> listing(const fs::path& dir) {
    // Looks at one level and at names only: a file rewritten under its old name would not show.
    // The order of a directory iterator is unspecified, so two listings compare equal only once
    // sorted.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class CliConventions : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so no test has to ask again whether
    // the grid is there.
    void SetUp() override {
        if (!fs::exists(kNzGrid))
            GTEST_SKIP() << kNzGrid << " is missing (Debian's proj-data)";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = scratchFolder(std::string("cli-conventions/") + info->name());
        m_grid = path("nz.gsb");
        // Tests work on a copy because one of them names the grid as its own output. Called
        // without options, copy_file throws if the target exists, so the folder must not hold an
        // nz.gsb yet.
        fs::copy_file(kNzGrid, m_grid);
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    fs::path m_dir;
    std::string m_grid;
};
} // namespace

TEST_F(CliConventions, EveryFailureMessageGoesToStderr) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* message; // a part of stderr
    };
    // The order is north, south, east, west, with latitudes counted positive to the south and
    // longitudes positive to the east: 40 to 42 S and 174 to 176 E.
    const std::vector<std::string> window = {"--limits", "40", "42", "176", "174"};
    // Both commands that open a missing grid expect status 1. A log that cannot be created has a
    // status of its own, 73, apart from the 9 of an output grid that cannot be opened.
    const Case cases[] = {
        {"9: output not opened", joined({"extract", m_grid, path("no/such/o.gsb")}, window), 9,
         "The output grid file could not be opened for writing.\nGrid extraction aborted.\n"},
        {"10: output type", joined({"extract", m_grid, path("o.txt")}, window), 10,
         "The output grid filetype is not supported.\nGrid extraction aborted.\n"},
        {"12: nothing inside the limits",
         {"extract", m_grid, path("o.gsb"), "--limits", "10", "11", "20", "19"},
         12,
         "No sub grids were found within the specified extraction limits.\n"
         "Grid extraction aborted.\n"},
        {"11: the grid itself", joined({"extract", m_grid, m_grid}, window), 11,
         "The input and output file names can not be the same.\n"},
        {"1: no grid", joined({"extract", path("gone.gsb"), path("o.gsb")}, window), 1,
         "could not be opened for reading"},
        {"info of no grid", {"info", path("gone.gsb")}, 1, "could not be opened for reading"},
        {"64: usage", {"extract", m_grid}, 64, "see tessel-cli --help"},
        {"73: log not created",
         joined({"extract", m_grid, path("o.gsb"), "--log", path("no/such.log")}, window), 73,
         "could not be opened for writing"},
    };
    for (const Case& c : cases) {
        // Extractions run with --quiet, which shows that it silences success and not failure: the
        // message must still reach stderr. The flag goes last, so the case's own arguments keep
        // their places.
        const bool extract = c.args[0] == "extract";
        const CliRun run = runCli(extract ? joined(c.args, {"--quiet"}) : c.args);
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << c.name << ": " << run.out;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    }
}

// Each spelling of one extraction writes the same grid and log as the long, spaced one.
TEST_F(CliConventions, ShortAndEqualsSpellingsMeanTheSame) {
    const CliRun reference = runCli({"extract", m_grid, path("ref.gsb"), "--limits", "40", "42",
                                     "176", "174", "--log", path("ref.log"), "--quiet"});
    ASSERT_EQ(reference.status, 0) << reference.err;
    // Read once and held in memory as the measure for every spelling below.
    const std::string grid = fileBytes(path("ref.gsb"));
    struct Case {
        const char* name;
        std::vector<std::string> options;
    };
    // LOG is a placeholder, filled in by the loop with the log's path.
    const Case cases[] = {
        {"-q", {"--limits", "40", "42", "176", "174", "--log", "LOG", "-q"}},
        {"--log=FILE", {"--limits", "40", "42", "176", "174", "--log=LOG", "--quiet"}},
        {"--limits=N S E W", {"--limits=40", "42", "176", "174", "--log", "LOG", "-q"}},
        {"options first", {"-q", "--log=LOG", "--limits=40", "42", "176", "174"}},
    };
    for (const Case& c : cases) {
        const std::string out = path("o.gsb"), log = path("o.log");
        // Without this, a run that wrote nothing could pass on the grid left by the spelling
        // before it.
        fs::remove(out);
        std::vector<std::string> args = {"extract", m_grid, out};
        // Each option is copied, so the table keeps its placeholder. In "--log=LOG" the match is
        // at 6 and only the last three letters are replaced; the lower-case "--log" does not
        // match.
        for (std::string o : c.options) {
            if (size_t at = o.find("LOG"); at != std::string::npos)
                o.replace(at, 3, log);
            args.push_back(o);
        }
        const CliRun run = runCli(args);
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
        // -q in every spelling: not even the success line.
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_TRUE(run.err.empty()) << c.name << ": " << run.err;
        // Compared inside EXPECT_TRUE so that a mismatch does not print two binary grids.
        EXPECT_TRUE(fileBytes(out) == grid) << c.name;
        // The log names the new file, so only its outcome lines are compared.
        EXPECT_TRUE(fileBytes(log).ends_with("successfully extracted.\r\n\r\n\r\n")) << c.name;
    }
}

TEST_F(CliConventions, DashAsNewGridIsRefusedAndWritesNothing) {
    // In the second line "-" follows "--", where it can only be a positional argument, and is
    // refused all the same. The third asks for a log, which must not appear either.
    const std::vector<std::vector<std::string>> lines = {
        {"extract", "nz.gsb", "-", "--limits", "40", "42", "176", "174"},
        {"extract", "nz.gsb", "--location", "41", "175", "10000", "--", "-"},
        {"extract", "nz.gsb", "-", "--limits", "40", "42", "176", "174", "--log", "run.log"},
    };
    const std::vector<std::string> before = listing(m_dir);
    for (const auto& args : lines) {
        // Runs inside the test's folder, so the bare nz.gsb is found and a file literally named
        // "-" would turn up in the listing.
        const CliRun run = runCli(args, m_dir.string());
        EXPECT_EQ(run.status, 64) << run.err;
        EXPECT_EQ(run.err, "tessel-cli: NEWGRID cannot be '-': a new grid is written to a file, "
                           "not to the standard output (see tessel-cli --help)\n");
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_EQ(listing(m_dir), before);
    }
}

TEST_F(CliConventions, UsageListsEveryExitStatus) {
    const CliRun run = runCli({"--help"});
    ASSERT_EQ(run.status, 0);
    // The "1-" entry is a range line, separate from the line that status 1 has in the loop below.
    for (const char* line : {"\n  0 ", "\n  1-", "\n  64 ", "\n  66 ", "\n  71 ", "\n  73 ", "\n  74 "})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    // Each result code with the message it prints, for the manual page's EXIT STATUS.
    for (int code = 1; code <= kLastMessageCode; ++code) {
        // Drops the final newline, which the search below puts back after a leading blank, so the
        // message has to end its line. A code without a message would break this, as pop_back
        // needs a non-empty string.
        std::string message = resultMessage(code);
        message.pop_back();
        // The blank after the number keeps 1 from being found in the line of 10.
        EXPECT_NE(run.out.find("\n  " + std::to_string(code) + " "), std::string::npos) << code;
        EXPECT_NE(run.out.find(" " + message + "\n"), std::string::npos) << message;
    }
    for (const char* option : {"  -q, --quiet ", "  --log FILE ", "  -h, --help ", "  --version "})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

// --version answers wherever it stands, before anything else of the line is judged.
// A full disk under the standard output is a failure that says why.
TEST_F(CliConventions, StandardOutputOnAFullDiskSaysSo) {
    const std::string err = path("err.txt");
    // /dev/full accepts being opened and fails each write with "no space left". The single quotes
    // keep a path with blanks in one piece.
    const std::string line = std::string("'") + TESSEL_CLI + "' info --json '" + m_grid +
                             "' > /dev/full 2> '" + err + "'";
    const int status = std::system(line.c_str());
    // std::system returns a wait status, not an exit code; WEXITSTATUS means something only after
    // a normal exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 74);
    EXPECT_EQ(fileBytes(err), "tessel-cli: the standard output could not be written completely: "
                              "No space left on device\n");
}

TEST_F(CliConventions, VersionComesFromTheProject) {
    const std::string expected = std::string("tessel-cli (NTv2 Tessel) ") + kTesselVersion + "\n";
    // The third line holds an unknown option and names a grid that was never created, and neither
    // may be complained about. In the fourth, --version comes before --help and wins.
    const std::vector<std::vector<std::string>> lines = {
        {"--version"},
        {"info", "--version"},
        {"extract", "a.gsb", "--bogus", "--version"},
        {"--version", "--help"}};
    for (const auto& args : lines) {
        const CliRun run = runCli(args);
        EXPECT_EQ(run.status, 0) << args.back();
        EXPECT_EQ(run.out, expected) << args.back();
        EXPECT_TRUE(run.err.empty()) << run.err;
    }
    // With the order reversed the help is printed, so the first of the two decides.
    EXPECT_NE(runCli({"--help", "--version"}).out.find("Usage: tessel-cli"), std::string::npos);
}
