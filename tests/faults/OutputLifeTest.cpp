// How tessel-cli treats the files it replaces: a write-protected earlier grid or log is kept
// unless --force, a replaced file keeps its mode, the log is put in place whole when the run
// ends (also a failed one), and a file-size limit ends a run as a failed write.
#include "CliRunner.h"
#include "TestFiles.h"
#include "FixtureGrids.h"
#include "ResultCodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

const std::vector<std::string> kWholeNested = {"--limits", "26", "37", "157", "149"};

class OutputLife : public testing::Test {
protected:
    void SetUp() override {
        m_dir = scratchFolder(std::string("output-life/") +
                              testing::UnitTest::GetInstance()->current_test_info()->name());
        m_grid = m_dir / "master.gsb";
        ASSERT_EQ(writeFixtureGrid(m_grid.string(), FixtureKind::Nested), 0);
        m_new = m_dir / "new.asc";
    }
    CliRun extract(const std::vector<std::string>& extra, const fs::path& master = {}) {
        std::vector<std::string> args = {"extract", (master.empty() ? m_grid : master).string(),
                                         m_new.string(), "--quiet"};
        args.insert(args.end(), kWholeNested.begin(), kWholeNested.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return runCli(args);
    }
    static mode_t modeOf(const fs::path& p) {
        struct stat s {};
        ::stat(p.c_str(), &s);
        return s.st_mode & 07777;
    }
    fs::path m_dir, m_grid, m_new;
};

TEST_F(OutputLife, WriteProtectedEarlierGridIsKeptUnlessForced) {
    writeBytes(m_new, "earlier release");
    ASSERT_EQ(::chmod(m_new.c_str(), 0444), 0);
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, std::vector<std::string>{"--dry-run"}}) {
        const CliRun run = extract(extra);
        EXPECT_EQ(run.status, kOutputWriteProtected) << run.err;
        EXPECT_EQ(run.err, "tessel-cli: " + m_new.string() +
                               ": An earlier file of the new name is write-protected: it was "
                               "not replaced.\ntessel-cli: --force replaces it, keeping its "
                               "mode\n");
        EXPECT_EQ(fileBytes(m_new), "earlier release");
    }
    const CliRun forced = extract({"--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(fileBytes(m_new), "earlier release");
    EXPECT_EQ(modeOf(m_new), 0444u);
}

TEST_F(OutputLife, ReplacedFileKeepsItsMode) {
    writeBytes(m_new, "earlier release");
    ASSERT_EQ(::chmod(m_new.c_str(), 0640), 0);
    const fs::path log = m_dir / "run.log";
    writeBytes(log, "earlier log");
    ASSERT_EQ(::chmod(log.c_str(), 0600), 0);
    // Another user's file, where we may give it back (as the superuser): it stays theirs.
    const bool superuser = ::geteuid() == 0;
    if (superuser) {
        ASSERT_EQ(::chown(m_new.c_str(), 12345, 12346), 0);
    }
    const CliRun run = extract({"--log", log.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(modeOf(m_new), 0640u);
    EXPECT_EQ(modeOf(log), 0600u);
    if (superuser) {
        struct stat s {};
        ASSERT_EQ(::stat(m_new.c_str(), &s), 0);
        EXPECT_EQ(s.st_uid, 12345u);
        EXPECT_EQ(s.st_gid, 12346u);
    }
}

TEST_F(OutputLife, WriteProtectedLogIsKeptUnlessForced) {
    const fs::path log = m_dir / "run.log";
    writeBytes(log, "earlier log");
    ASSERT_EQ(::chmod(log.c_str(), 0444), 0);
    const CliRun run = extract({"--log", log.string()});
    EXPECT_EQ(run.status, 73);
    EXPECT_EQ(run.err, "tessel-cli: the log file " + log.string() +
                           " is write-protected: --force replaces it\n");
    EXPECT_EQ(fileBytes(log), "earlier log");
    EXPECT_FALSE(fs::exists(m_new));
    EXPECT_EQ(extract({"--log", log.string(), "--force"}).status, 0);
    EXPECT_EQ(fileBytes(log).rfind("Beginning new Extraction.", 0), 0u);
    EXPECT_EQ(modeOf(log), 0444u);
}

// A failed run's log replaces the earlier one whole; a refused run leaves it as it was.
TEST_F(OutputLife, LogIsReplacedWholeWhenTheRunEnds) {
    const fs::path log = m_dir / "run.log";
    writeBytes(log, "earlier log");
    const CliRun refused = runCli({"extract", m_grid.string(), m_new.string(), "--limits", "26",
                                   "37", "149", "157", "--log", log.string()});
    EXPECT_EQ(refused.status, kWestEastOfEast);
    EXPECT_EQ(fileBytes(log), "earlier log");

    // A binary shift value too wide for an ASCII column fails the run mid-copy.
    FixtureGrid record;
    ASSERT_TRUE(fixtureHeader(FixtureKind::Nested, {}, m_grid.string(), record));
    std::string bytes = fileBytes(m_grid);
    const float wide = 1234.5f;
    std::memcpy(&bytes[static_cast<std::size_t>(record.table[1].lBinaryOffset) + 4], &wide,
                sizeof wide);
    writeBytes(m_grid, bytes);
    const CliRun failed = extract({"--log", log.string()});
    EXPECT_EQ(failed.status, kShiftValueUnfit);
    const std::string written = fileBytes(log);
    EXPECT_EQ(written.rfind("Beginning new Extraction.", 0), 0u) << written;
    EXPECT_NE(written.find("Grid extraction aborted.\r\n"), std::string::npos) << written;
    EXPECT_EQ(namesIn(m_dir), (std::set<std::string>{"master.gsb", "run.log"}));
}

// The extension is the last name's own: "d.v2/new" is written as "d.v2/new.gsb" (it was
// refused with 10), and points at the end are dropped ("e.gsb." is "e.gsb", never
// "e.gsb..gsb").
TEST_F(OutputLife, NewNameIsReadByItsLastName) {
    fs::create_directory(m_dir / "d.v2");
    m_new = m_dir / "d.v2" / "new";
    CliRun run = extract({});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(m_dir / "d.v2" / "new.gsb"));
    EXPECT_FALSE(fs::exists(m_new));
    m_new = m_dir / "e.gsb.";
    run = extract({});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(m_dir / "e.gsb"));
    EXPECT_FALSE(fs::exists(m_dir / "e.gsb..gsb"));
    EXPECT_FALSE(fs::exists(m_dir / "e.gsb."));
}

// SIGXFSZ is no end of the program: the write past the limit fails, the earlier file stays.
TEST_F(OutputLife, FileSizeLimitIsAFailedWrite) {
    writeBytes(m_new, "earlier release");
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 16 * 1024; // the nested grid as ASCII is 28 KB
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const CliRun run = extract({});
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
    EXPECT_EQ(run.signal, 0) << "ended by signal " << run.signal;
    EXPECT_EQ(run.status, kOutputWriteFailed);
    EXPECT_EQ(run.err, "tessel-cli: " + m_new.string() +
                           ": The output grid file could not be written completely.\n"
                       "Grid extraction aborted.\n"
                       "The new file reached the file-size limit of this process.\n"
                       "An earlier file of that name is unchanged.\n");
    EXPECT_EQ(fileBytes(m_new), "earlier release");
    EXPECT_EQ(namesIn(m_dir), (std::set<std::string>{"master.gsb", "new.asc"}));
}
} // namespace
