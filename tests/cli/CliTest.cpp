// tessel-cli run as a process on real files: what a script sees.
#include "CliRunner.h"

#include "TestFiles.h"
#include "FixtureGrids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// New Zealand's national grid: south and east, one sub-grid NZNAT of 0.1 degree nodes
// from 34 to 48 S and from 166 to 180 E.
const fs::path kNzGrid = TESSEL_NZ_GRID;

// The conventional EX_USAGE of sysexits.h, which sets a badly formed command apart from the
// engine's outcomes tested below, such as 11 or 12.
constexpr int kUsage = 64;
// An inner window of NZNAT, 40 to 42 S and 174 to 176 E: 21 x 21 nodes.
const std::vector<std::string> kWindow = {"--limits", "40", "42", "176", "174"};

// The first list is taken by value, so appending to it leaves the caller's list alone and kWindow
// can be shared by the tests.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The shift records of a one-sub-grid binary file: after the two 176-byte headers, before
// the 16-byte end record.
std::vector<float> binaryShifts(const std::string& bytes) {
    // For the 21 x 21 window the file has 352 + 441 x 16 + 16 = 7424 bytes, which gives 1764
    // floats, four per node. They are copied as they stand, so the host must use the file's byte
    // order.
    constexpr size_t kHeaders = 2 * 176, kEnd = 16;
    std::vector<float> values;
    // Without this check the unsigned subtraction below would wrap on a short file and ask for a
    // huge vector. The empty result then fails the caller's size check.
    if (bytes.size() < kHeaders + kEnd)
        return values;
    values.resize((bytes.size() - kHeaders - kEnd) / sizeof(float));
    std::memcpy(values.data(), bytes.data() + kHeaders, values.size() * sizeof(float));
    return values;
}

// Gives each test a folder of its own with a private copy of the grid, so a run that did damage
// its input would not spoil the installed file or another test.
class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so a machine without the grid
        // reports skipped tests rather than failed ones.
        if (!fs::exists(kNzGrid))
            GTEST_SKIP() << kNzGrid << " is missing (Debian's proj-data)";
        // The folder is named after the running test, and test names are unique within the
        // fixture, so tests do not meet each other's output.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = scratchFolder(std::string("cli/") + info->name());
        m_grid = (m_dir / "nz.gsb").string();
        fs::copy_file(kNzGrid, m_grid);
        // Taken before any run, as the reference for expectGridIntact.
        m_gridBytes = fileBytes(m_grid);
    }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    // The input grid is never touched, whatever the run did.
    void expectGridIntact() const {
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print the contents of both binary
        // files on a mismatch.
        EXPECT_TRUE(fileBytes(m_grid) == m_gridBytes) << "the input grid changed";
    }

    fs::path m_dir;
    std::string m_grid;
    std::string m_gridBytes;
};
} // namespace

TEST_F(Cli, UsageErrorsExit64WithOneLine) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const std::string out = path("out.gsb");
    // A name without extension whose content shows no grid either.
    std::ofstream(path("notes")) << "not a grid\n";
    // The parser accepts some of these, such as the empty names and angles, so the refusal has to
    // come from a later check with the same status and the same one-line form. The last two aim
    // the log at a file the extraction itself reads or writes.
    const Case cases[] = {
        {"no command", {}},
        {"unknown command", {"cut", m_grid}},
        {"unknown option", joined({"extract", m_grid, out, "--fast"}, kWindow)},
        {"no limits", {"extract", m_grid, out}},
        {"empty grid name", joined({"extract", "", out}, kWindow)},
        {"empty new name", joined({"extract", m_grid, ""}, kWindow)},
        {"empty angle", {"extract", m_grid, out, "--limits", "40", "", "176", "174"}},
        {"empty radius", {"extract", m_grid, out, "--location", "41", "175", ""}},
        {"grid without file type", joined({"extract", path("notes"), out}, kWindow)},
        {"log is the grid", joined({"extract", m_grid, out, "--log", m_grid}, kWindow)},
        {"log is the new grid", joined({"extract", m_grid, out, "--log", out}, kWindow)},
    };
    for (const Case& c : cases) {
        CliRun run = runCli(c.args);
        EXPECT_EQ(run.status, kUsage) << c.name << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << c.name;
        // Must stop the test here: for an empty text both find and size() - 1 give npos, and the
        // one-line check below would pass.
        ASSERT_FALSE(run.err.empty()) << c.name;
        // The first line feed is also the last character, so the message is exactly one complete
        // line.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.name << ": " << run.err;
        EXPECT_FALSE(fs::exists(out)) << c.name;
        expectGridIntact();
    }
}

TEST_F(Cli, HelpGoesToStdout) {
    CliRun run = runCli({"--help"});
    // Help that was asked for is a success: status 0, text on stdout and nothing on stderr, unlike
    // the usage errors above.
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("tessel-cli extract GRID NEWGRID"), std::string::npos);
    EXPECT_TRUE(run.err.empty());
}

TEST_F(Cli, RefusalsLeaveTheInputAsItWas) {
    // Two further names for the grid's own file. Neither resembles nz.gsb, so comparing the
    // spelling of the names could not reveal that input and output are one file.
    fs::create_symlink(m_grid, path("link.gsb"));
    fs::create_hard_link(m_grid, path("hard.gsb"));
    // The folder has to exist for the path sub/../nz.gsb to lead back to the grid.
    fs::create_directories(path("sub"));
    // A copy without extension beside nz.gsb. The case that asks for NZ must still be refused,
    // because with .gsb added the name becomes that of the grid in other case, and this copy must
    // stay as it was.
    fs::copy_file(m_grid, path("nz"));
    std::ofstream(path("notes.txt")) << "not a grid\n";
    // The message is the expected end of stderr. A cwd of "." stands for the test's folder, which
    // the relative names need, and an empty one for the current folder.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* message;
        const char* cwd;
    };
    // On a file system that tells case apart no such file exists, yet the name is refused: names
    // that differ only in case count as the same.
    const std::string upper = (m_dir / "NZ.GSB").string();
    // The file name alone has 604 characters, so the path is over the limit of 600 wherever the
    // scratch folder lies.
    const std::string tooLong = path(std::string(600, 'n') + ".gsb");
    const char* same = "The input and output file names can not be the same.\n";
    // The limits are given as north, south, east, west and are unsigned here, with latitudes
    // growing southward and longitudes eastward. A north of 42 with a south of 40 is therefore
    // upside down, and an east of 174 with a west of 176 is the wrong way round.
    const Case cases[] = {
        {"same path in other case", joined({"extract", m_grid, upper}, kWindow), 11, same, ""},
        {"symlink", joined({"extract", m_grid, path("link.gsb")}, kWindow), 11, same, ""},
        {"hard link", joined({"extract", m_grid, path("hard.gsb")}, kWindow), 11, same, ""},
        {"relative path", joined({"extract", m_grid, "nz.gsb"}, kWindow), 11, same, "."},
        {"relative spelling", joined({"extract", "nz.gsb", "sub/../nz.gsb"}, kWindow), 11, same,
         "."},
        {"becomes the grid with .gsb", joined({"extract", m_grid, path("NZ")}, kWindow), 11, same,
         ""},
        {"north south of south",
         {"extract", m_grid, path("o.gsb"), "--limits", "42", "40", "176", "174"},
         13,
         "Please enter a northern latitude limit that is north of the southern latitude "
         "limit.\n",
         ""},
        {"east west of west",
         {"extract", m_grid, path("o.gsb"), "--limits", "40", "42", "174", "176"},
         14,
         "Please enter a western longitude limit that is west of the eastern longitude "
         "limit.\n",
         ""},
        {"negative radius",
         {"extract", m_grid, path("o.gsb"), "--location", "41", "175", "-1000"},
         kUsage,
         "Radius (m): \"-1000\" is not a positive number of metres.\nThe radius is the "
         "distance in metres from the known location to each side of the new grid, for "
         "example 10000.\n",
         ""},
        {"missing grid", joined({"extract", path("gone.gsb"), path("o.gsb")}, kWindow), 1,
         "The specified grid file could not be opened for reading: No such file or directory\n",
         ""},
        {"no grid under another extension", joined({"extract", path("notes.txt"), path("o.gsb")}, kWindow), 2,
         "The specified grid filetype is not supported.\n", ""},
        {"new extension longer than three", joined({"extract", m_grid, path("o.gsbx")}, kWindow),
         10, "The output grid filetype is not supported.\n", ""},
        {"new path longer than 600", joined({"extract", m_grid, tooLong}, kWindow), 16,
         "The grid file name is too long: at most 600 characters are supported.\n", ""},
    };
    for (const Case& c : cases) {
        std::string cwd = c.cwd[0] == '.' ? m_dir.string() : std::string();
        CliRun run = runCli(c.args, cwd);
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        // The program, the file the refusal is about, then the reason.
        EXPECT_TRUE(run.err.starts_with("tessel-cli: ")) << c.name << ": " << run.err;
        // Together with the start checked above, this leaves only the middle of the text open,
        // where the file name stands.
        EXPECT_TRUE(run.err.ends_with(std::string(": ") + c.message)) << c.name << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << c.name;
        EXPECT_FALSE(fs::exists(path("o.gsb"))) << c.name;
        EXPECT_FALSE(fs::exists(path("o.gsbx"))) << c.name;
        expectGridIntact();
        EXPECT_TRUE(fileBytes(path("nz")) == m_gridBytes) << c.name;
    }
}

TEST_F(Cli, UnknownOutputTypeIsTheEnginesOutcome) {
    // A three-letter extension gets as far as the engine, so the line about the aborted extraction
    // follows the reason; the longer .gsbx in the test above ends with the reason alone. --quiet
    // does not hold back either line.
    CliRun run = runCli(joined({"extract", m_grid, path("o.txt"), "--quiet"}, kWindow));
    EXPECT_EQ(run.status, 10) << run.err;
    EXPECT_EQ(run.err, "tessel-cli: " + path("o.txt") +
                           ": The output grid filetype is not supported.\nGrid extraction "
                           "aborted.\n");
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_FALSE(fs::exists(path("o.txt")));
    expectGridIntact();
}

TEST_F(Cli, InfoShowsTheHeaderAsTheDialogDoes) {
    CliRun run = runCli({"info", m_grid});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("File type:  Binary\n"), std::string::npos) << run.out;
    // The value is shown with the two spaces that pad it to the header field's eight characters.
    EXPECT_NE(run.out.find("VERSION:    NZV1.0  \n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("SYSTEM_T:   NZGD2000\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("MAJOR_F:    6378388.000\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("NUM_FILE:   1\n"), std::string::npos) << run.out;
    // The count agrees with the limits: 14 degrees at 0.1 degree give 141 nodes each way, and 141
    // x 141 = 19881.
    EXPECT_NE(run.out.find("NZNAT     NONE      34\u00B0 00' 00\" S  48\u00B0 00' 00\" S  "
                           "180\u00B0 00' 00\" E 166\u00B0 00' 00\" E 0\u00B0 06' 00\"   "
                           "0\u00B0 06' 00\"   19881\n"),
              std::string::npos)
        << run.out;

    // In JSON the numbers stand without quotes, and the seconds sign inside an angle must be
    // escaped as \" or it would end the string.
    CliRun json = runCli({"info", m_grid, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"fileType\": \"Binary\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"MINOR_T\": 6356752.314"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"W_LONG\": \"166\u00B0 00' 00\\\" E\""), std::string::npos);
    EXPECT_NE(json.out.find("\"GS_COUNT\": 19881"), std::string::npos) << json.out;

    // A grid that can't be opened gives status 1 and the system's own reason after the message,
    // with stdout left empty for a script that reads it.
    CliRun missing = runCli({"info", path("gone.gsb")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "tessel-cli: " + path("gone.gsb") +
                               ": The specified grid file could not be opened for reading: No "
                               "such file or directory\n");
    EXPECT_TRUE(missing.out.empty());
}

TEST_F(Cli, ExtractsInEachPairOfEncodings) {
    const std::string bb = path("bb.gsb"), ba = path("ba.asc"), ab = path("ab.gsb"),
                      aa = path("aa.asc");
    struct Step {
        std::string in, out;
    };
    // The order matters: the second step writes ba.asc, which the third and fourth then read.
    // Those two apply the window to a grid that already has just that extent, so they must keep
    // all of it.
    for (const Step& s : {Step{m_grid, bb}, Step{m_grid, ba}, Step{ba, ab}, Step{ba, aa}}) {
        CliRun run = runCli(joined({"extract", s.in, s.out}, kWindow));
        ASSERT_EQ(run.status, 0) << s.out << ": " << run.err;
        EXPECT_EQ(run.out, "The new grid file was successfully extracted.\n");
        EXPECT_TRUE(run.err.empty()) << run.err;
    }
    expectGridIntact();

    // One window, whichever road it took.
    for (const std::string& g : {bb, ba, ab, aa}) {
        CliRun info = runCli({"info", g});
        ASSERT_EQ(info.status, 0) << info.err;
        EXPECT_NE(info.out.find("NZNAT     NONE      40\u00B0 00' 00\" S  42\u00B0 00' 00\" S  "
                                "176\u00B0 00' 00\" E 174\u00B0 00' 00\" E"),
                  std::string::npos)
            << g << "\n"
            << info.out;
        // 21 x 21 nodes, whichever encoding the grid went through.
        EXPECT_NE(info.out.find("   441\n"), std::string::npos) << g << "\n" << info.out;
    }
    // ASCII to ASCII copies the text; back to binary agrees with the binary copy to the
    // six decimals of the ASCII form.
    EXPECT_TRUE(fileBytes(aa) == fileBytes(ba));
    std::vector<float> direct = binaryShifts(fileBytes(bb)), viaAscii = binaryShifts(fileBytes(ab));
    // Both sizes are checked first, since the loop below indexes the two vectors together and
    // binaryShifts returns an empty one for a file that is too short.
    ASSERT_EQ(direct.size(), 441u * 4);
    ASSERT_EQ(viaAscii.size(), direct.size());
    // 5e-7 is half a unit of the sixth decimal, the most that rounding to text can shift a value.
    // The relative part allows for the precision of a float: a shift of 6 seconds may differ by
    // 5e-7 + 6e-6 = 6.5e-6.
    for (size_t i = 0; i < direct.size(); ++i)
        ASSERT_NEAR(viaAscii[i], direct[i], 5e-7 + 1e-6 * std::fabs(direct[i])) << i;
    // The two headers, 2 x 176 bytes, get no tolerance: the detour through ASCII must give them
    // back byte for byte.
    EXPECT_TRUE(fileBytes(bb).substr(0, 352) == fileBytes(ab).substr(0, 352));
}

TEST_F(Cli, LogHoldsTheEngineSectionAndTheOutcomeWithCrLf) {
    const std::string log = path("run.log");
    CliRun ok = runCli(joined({"extract", m_grid, path("w.gsb"), "--log", log}, kWindow));
    ASSERT_EQ(ok.status, 0) << ok.err;
    std::string text = fileBytes(log);
    // A match at position 0 means the log begins with this section, with nothing before it.
    EXPECT_EQ(text.find("Beginning new Extraction.\r\nNTv2 Grid file:    " + m_grid + "\r\n"), 0u)
        << text;
    EXPECT_NE(text.find("Extract to file:   " + path("w.gsb") + "\r\n\r\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\r\nThe new grid file was successfully extracted.\r\n\r\n\r\n"))
        << text;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_EQ(text[at - 1], '\r') << "a bare line feed at " << at;

    // Nothing selected: no engine section, the message alone and then with the aborted line.
    CliRun none = runCli(
        {"extract", m_grid, path("none.gsb"), "--log", log, "--limits", "10", "11", "20", "19"});
    // The window of 10 to 11 S and 19 to 20 E lies far from NZNAT, so the limits are well formed
    // but select nothing. That is an engine outcome, not a usage error.
    EXPECT_EQ(none.status, 12);
    EXPECT_EQ(none.err, "tessel-cli: " + path("none.gsb") +
                            ": No sub grids were found within the specified extraction limits.\n"
                            "Grid extraction aborted.\n");
    EXPECT_TRUE(none.out.empty()) << none.out;
    // The whole file is compared, although the successful run above used the same log name: a new
    // run replaces the old log rather than adding to it.
    EXPECT_EQ(fileBytes(log),
              "No sub grids were found within the specified extraction limits.\r\n\r\n\r\n"
              "No sub grids were found within the specified extraction limits.\r\n"
              "Grid extraction aborted.\r\n\r\n\r\n");
    EXPECT_FALSE(fs::exists(path("none.gsb")));
}

TEST_F(Cli, ALogThatCannotBeWrittenIsNeverTakenForSuccess) {
    // Not created: refused before anything is written.
    CliRun missing = runCli(
        joined({"extract", m_grid, path("w.gsb"), "--log", path("no/such/folder.log")}, kWindow));
    // The conventional EX_CANTCREAT of sysexits.h. The extraction itself is valid, so the absence
    // of w.gsb shows that the log is dealt with before the new grid is created.
    EXPECT_EQ(missing.status, 73);
    EXPECT_NE(missing.err.find("could not be opened for writing"), std::string::npos);
    EXPECT_FALSE(fs::exists(path("w.gsb")));
    // A device (or a pipe, whose open would block): refused before anything is written.
    CliRun full = runCli(joined({"extract", m_grid, path("w.gsb"), "--log", "/dev/full"}, kWindow));
    // On Linux /dev/full can be opened but fails each write for lack of space. A check of the open
    // alone would let it through, so the refusal has to rest on the kind of file.
    EXPECT_EQ(full.status, 73);
    EXPECT_NE(full.err.find("is not a regular file"), std::string::npos) << full.err;
    EXPECT_FALSE(fs::exists(path("w.gsb")));
    expectGridIntact();
}

TEST_F(Cli, NameWithoutExtensionBecomesABinaryGrid) {
    CliRun run = runCli(joined({"extract", m_grid, path("plain"), "--quiet"}, kWindow));
    ASSERT_EQ(run.status, 0) << run.err;
    // The extension is added to the name, and nothing is left under the name as it was typed.
    EXPECT_TRUE(fs::exists(path("plain.gsb")));
    EXPECT_FALSE(fs::exists(path("plain")));
    EXPECT_EQ(fileBytes(path("plain.gsb")).substr(0, 8), "NUM_OREC");
}

TEST_F(Cli, LocationAndRadiusSnapOutwardOntoTheLattice) {
    // 41 S 175 E, 10 km: about 0.09 degrees each way in latitude, snapped to 0.1 degree nodes.
    CliRun run =
        runCli({"extract", m_grid, path("loc.gsb"), "--quiet", "--location", "41", "175", "10000"});
    ASSERT_EQ(run.status, 0) << run.err;
    // In latitude 40.91 to 41.09 widens to 40.9 and 41.1, that is 40 54' and 41 06'. At 41 S a
    // degree of longitude is only about 84 km, so 10 km is about 0.12 degrees: 174.88 to 175.12
    // widens to 174.8 and 175.2, two cells on each side.
    CliRun info = runCli({"info", path("loc.gsb")});
    EXPECT_NE(info.out.find("NZNAT     NONE      40\u00B0 54' 00\" S  41\u00B0 06' 00\" S  "
                            "175\u00B0 12' 00\" E 174\u00B0 48' 00\" E"),
              std::string::npos)
        << info.out;
}

// The obsolete Australian layout of the same grid: the four integer records without their
// 4-byte pad.
std::string obsoleteLayout(const std::string& current) {
    // Offsets of the pads in the current layout. A record is an 8-byte keyword, a 4-byte integer
    // and the pad, so the first pad is at 12. GS_COUNT is the last of the eleven records of the
    // sub-grid header: 176 + 160 + 12 = 348, or 0x15C. The offsets must stay in ascending order
    // for the loop.
    constexpr size_t kPads[] = {0x0C, 0x1C, 0x2C, 0x15C}; // NUM_OREC, NUM_SREC, NUM_FILE, GS_COUNT
    std::string old;
    size_t from = 0;
    // Copies the stretch up to each pad and steps over its four bytes: first 0 to 11, then 16 to
    // 27, and so on. The result is 16 bytes shorter than the input.
    for (size_t pad : kPads) {
        old.append(current, from, pad - from);
        from = pad + 4;
    }
    return old + current.substr(from);
}

TEST_F(Cli, ObsoleteLayoutWarnsWithTheAddressAndExtractsTheSame) {
    const std::string old = path("old.gsb");
    std::ofstream(old, std::ios::binary) << obsoleteLayout(m_gridBytes);

    CliRun info = runCli({"info", old});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("File type:  Binary (Australian)\n"), std::string::npos) << info.out;

    // The reference for the comparison below. The same window from the current layout must also
    // run without a warning.
    CliRun current = runCli(joined({"extract", m_grid, path("new.gsb"), "--quiet"}, kWindow));
    ASSERT_EQ(current.status, 0) << current.err;
    EXPECT_TRUE(current.err.empty()) << current.err;

    CliRun run = runCli(joined({"extract", old, path("fromold.gsb")}, kWindow), "",
                        {"TESSEL_OBSOLETE_URL=https://agencies.example/"});
    // The obsolete layout is a warning, not a failure: the status stays 0, stdout holds the usual
    // success line alone, and the warning with the address from the environment goes to stderr.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "The new grid file was successfully extracted.\n");
    EXPECT_NE(run.err.find("The distortion grid file you have selected is an obsolete binary "
                           "file format and should be updated.\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("\t\t https://agencies.example/ \n"), std::string::npos) << run.err;
    // The new grid does not inherit the old layout: it equals, byte for byte, the one extracted
    // from the current layout.
    EXPECT_TRUE(fileBytes(path("fromold.gsb")) == fileBytes(path("new.gsb")));

    // Without the variable the program still names an address of its own, so only its beginning is
    // checked.
    CliRun byDefault = runCli(joined({"extract", old, path("fromold.asc")}, kWindow));
    EXPECT_EQ(byDefault.status, 0);
    EXPECT_NE(byDefault.err.find("\t\t https://"), std::string::npos) << byDefault.err;
    // -q: errors only, and a warning is none.
    CliRun quiet = runCli(joined({"extract", old, path("quiet.asc"), "--quiet"}, kWindow));
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, "");
}

// The nested fixture, written in both encodings with the same values: every road through
// the four transfers gives the same grid, byte for byte.
TEST_F(Cli, NestedFixtureGivesOneGridWhateverTheEncodings) {
    const std::string gsb = path("nested.gsb"), asc = path("nested.asc");
    ASSERT_EQ(writeFixtureGrid(gsb, FixtureKind::Nested), 0);
    ASSERT_EQ(writeFixtureGrid(asc, FixtureKind::Nested), 0);
    // Kept so that both inputs can be compared after the four runs.
    const std::string gsbBytes = fileBytes(gsb), ascBytes = fileBytes(asc);
    // 32 45' to 33 15' S and 152 45' to 153 15' E: inside FINE01, MID01 and TOP01.
    const std::vector<std::string> window = {"--limits", "32.45", "33.15", "153.15", "152.45"};
    struct Road {
        std::string in, out;
    };
    const Road roads[] = {
        {gsb, path("bb.gsb")}, {gsb, path("ba.asc")}, {asc, path("ab.gsb")}, {asc, path("aa.asc")}};
    for (const Road& r : roads) {
        CliRun run = runCli(joined({"extract", r.in, r.out, "--quiet"}, window));
        ASSERT_EQ(run.status, 0) << r.out << ": " << run.err;
        EXPECT_EQ(run.out, "");
    }
    // Grids of the same output encoding are paired, each pair having one binary and one ASCII
    // input, so a value altered on only one of the two roads shows up as a difference.
    EXPECT_TRUE(fileBytes(path("bb.gsb")) == fileBytes(path("ab.gsb")));
    EXPECT_TRUE(fileBytes(path("ba.asc")) == fileBytes(path("aa.asc")));
    EXPECT_TRUE(fileBytes(gsb) == gsbBytes);
    EXPECT_TRUE(fileBytes(asc) == ascBytes);

    // The tree as the fixture has it: children under their parents, in file order.
    CliRun tree = runCli({"info", asc});
    ASSERT_EQ(tree.status, 0) << tree.err;
    EXPECT_NE(tree.out.find("File type:  ASCII\n"), std::string::npos) << tree.out;
    EXPECT_NE(tree.out.find("NUM_FILE:   4\n"), std::string::npos) << tree.out;
    for (const char* row : {"\nTOP01     NONE      30\u00B0 00' 00\" S  36\u00B0 00' 00\" S  ",
                            "\nMID01     TOP01     32\u00B0 00' 00\" S  34\u00B0 00' 00\" S  ",
                            "\nFINE01    MID01     32\u00B0 30' 00\" S  33\u00B0 30' 00\" S  ",
                            "\nTOP02     NONE      27\u00B0 00' 00\" S  30\u00B0 00' 00\" S  "})
        EXPECT_NE(tree.out.find(row), std::string::npos) << row << "\n" << tree.out;
    // The line feed in front ties each name to the first column. Without it TOP01 or MID01 could
    // also match as the parent in a child's row.
    EXPECT_LT(tree.out.find("\nTOP01 "), tree.out.find("\nMID01 "));
    EXPECT_LT(tree.out.find("\nFINE01 "), tree.out.find("\nTOP02 "));

    CliRun binary = runCli({"info", path("bb.gsb"), "--json"});
    CliRun ascii = runCli({"info", path("aa.asc"), "--json"});
    ASSERT_EQ(binary.status, 0) << binary.err;
    ASSERT_EQ(ascii.status, 0) << ascii.err;
    // The same header apart from the file's name and type.
    const auto afterType = [](const std::string& json) {
        // Cuts off what precedes GS_TYPE, where the file's name and type stand. If the key were
        // absent, substr would throw on npos and the test would fail rather than compare empty
        // texts.
        return json.substr(json.find("\"GS_TYPE\""));
    };
    EXPECT_EQ(afterType(binary.out), afterType(ascii.out));
    EXPECT_NE(ascii.out.find("\"fileType\": \"ASCII\""), std::string::npos);
}
