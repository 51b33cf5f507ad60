// Faults in the middle of a real tessel-cli run: a signal, a second run writing the same name,
// the input rewritten in place. Each run copies a large grid; the test waits (bounded) for its
// temporary file to appear and stops the process there with SIGSTOP, so the fault lands
// mid-run whatever the machine's speed, never after a sleep that merely hopes so.
#include "CliRunner.h"
#include "TestFiles.h"
#include "FixtureGrids.h"
#include "ResultCodes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <utime.h>

namespace fs = std::filesystem;

namespace {
constexpr std::int64_t kLargeNodes = 2000000; // 32 MB binary, 84 MB as ASCII
const std::vector<std::string> kWholeLarge = {"--limits", "9", "16", "117", "109"};
const std::vector<std::string> kWholeNested = {"--limits", "26", "37", "157", "149"};
constexpr auto kPatience = std::chrono::seconds(60);

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

fs::path temporaryOf(const fs::path& newGrid, const fs::path& apart = {}) {
    const std::string prefix = "." + newGrid.filename().string() + ".tessel-";
    for (const auto& entry : fs::directory_iterator(newGrid.parent_path())) {
        const std::string n = entry.path().filename().string();
        if (n.size() == prefix.size() + 6 && n.compare(0, prefix.size(), prefix) == 0 &&
            entry.path() != apart)
            return entry.path();
    }
    return {};
}

class MidRun : public testing::Test {
protected:
    void SetUp() override {
        m_dir = scratchFolder(std::string("midrun/") +
                              testing::UnitTest::GetInstance()->current_test_info()->name());
        m_large = m_dir / "large.gsb";
        FixtureOptions options;
        options.nodes = kLargeNodes;
        ASSERT_EQ(writeFixtureGrid(m_large.string(), FixtureKind::Large, options), 0);
        // An old modification time: a rewrite during the run can never share it.
        utimbuf old{1000000000, 1000000000};
        ASSERT_EQ(utime(m_large.c_str(), &old), 0);
        m_newGrid = m_dir / "new.asc";
        FixtureOptions release;
        release.gsType = "DEGREES";
        ASSERT_EQ(writeFixtureGrid(m_newGrid.string(), FixtureKind::Nested, release), 0);
        m_earlier = fileBytes(m_newGrid);
        m_names = namesIn(m_dir);
    }

    // Starts an extraction of the large grid into the new name and stops it once its
    // temporary file holds some bytes (a file other than apart from). False when it ended
    // first (then it is reaped).
    bool startAndStop(CliProcess& process, const std::vector<std::string>& extra = {},
                      const fs::path& apart = {}) {
        std::vector<std::string> args = {"extract", m_large.string(), m_newGrid.string(),
                                         "--quiet"};
        args.insert(args.end(), kWholeLarge.begin(), kWholeLarge.end());
        args.insert(args.end(), extra.begin(), extra.end());
        process = startCli(args);
        const auto until = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < until && cliRunning(process)) {
            const fs::path temporary = temporaryOf(m_newGrid, apart);
            std::error_code error;
            if (!temporary.empty() && fs::file_size(temporary, error) > 0 && !error) {
                signalCli(process, SIGSTOP);
                if (cliRunning(process))
                    return true;
                break;
            }
            std::this_thread::yield();
        }
        finishCli(process);
        return false;
    }

    void expectEarlierIntact() {
        EXPECT_EQ(fileBytes(m_newGrid), m_earlier) << "the earlier file changed";
    }

    fs::path m_dir, m_large, m_newGrid;
    std::string m_earlier;
    std::set<std::string> m_names;
};

struct SignalCase {
    const char* name;
    int signal;
    bool leavesTemporary; // kill -9 cannot be caught
};

void PrintTo(const SignalCase& c, std::ostream* os) {
    *os << c.name;
}

class MidRunSignal : public MidRun, public testing::WithParamInterface<SignalCase> {};

TEST_P(MidRunSignal, EarlierFileSurvivesAndAtMostTheTemporaryFileIsLeft) {
    const SignalCase& c = GetParam();
    CliProcess process;
    if (!startAndStop(process))
        GTEST_SKIP() << "the run ended before it could be stopped";
    const fs::path temporary = temporaryOf(m_newGrid);
    ASSERT_TRUE(signalCli(process, c.signal));
    signalCli(process, SIGCONT);
    const CliRun run = finishCli(process);
    EXPECT_EQ(run.signal, c.signal) << "status " << run.status << " " << run.out << run.err;
    expectEarlierIntact();
    std::set<std::string> expected = m_names;
    if (c.leavesTemporary) {
        // Only the dot-named temporary file, never a fragment under the new name.
        expected.insert(temporary.filename().string());
        EXPECT_TRUE(fs::exists(temporary));
    }
    EXPECT_EQ(namesIn(m_dir), expected);
}

INSTANTIATE_TEST_SUITE_P(Signals, MidRunSignal,
                         testing::Values(SignalCase{"SIGTERM", SIGTERM, false},
                                         SignalCase{"SIGINT", SIGINT, false},
                                         SignalCase{"SIGHUP", SIGHUP, false},
                                         SignalCase{"SIGQUIT", SIGQUIT, false},
                                         SignalCase{"SIGUSR1", SIGUSR1, false},
                                         SignalCase{"SIGUSR2", SIGUSR2, false},
                                         SignalCase{"SIGALRM", SIGALRM, false},
                                         SignalCase{"SIGPIPE", SIGPIPE, false},
                                         SignalCase{"SIGXCPU", SIGXCPU, false},
                                         SignalCase{"SIGVTALRM", SIGVTALRM, false},
                                         SignalCase{"SIGPROF", SIGPROF, false},
                                         SignalCase{"SIGRTMIN", SIGRTMIN, false},
                                         SignalCase{"SIGKILL", SIGKILL, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// kill -9 leaves the locked temporary file; the next run to the same name finds it unlocked
// (its writer is gone) and removes it, and leaves a live writer's alone.
TEST_F(MidRun, TemporaryLeftByKillIsRemovedByTheNextRun) {
    CliProcess process;
    if (!startAndStop(process))
        GTEST_SKIP() << "the run ended before it could be stopped";
    const fs::path abandoned = temporaryOf(m_newGrid);
    ASSERT_TRUE(signalCli(process, SIGKILL));
    finishCli(process);
    ASSERT_TRUE(fs::exists(abandoned));

    CliProcess live;
    if (!startAndStop(live, {}, abandoned))
        GTEST_SKIP() << "the run ended before it could be stopped";
    EXPECT_FALSE(fs::exists(abandoned)) << "the temporary file of a killed run was kept";
    const fs::path held = temporaryOf(m_newGrid);
    ASSERT_FALSE(held.empty());

    ASSERT_EQ(writeFixtureGrid((m_dir / "nested.gsb").string(), FixtureKind::Nested), 0);
    std::vector<std::string> args = {"extract", (m_dir / "nested.gsb").string(),
                                     m_newGrid.string(), "--quiet"};
    args.insert(args.end(), kWholeNested.begin(), kWholeNested.end());
    EXPECT_EQ(runCli(args).status, 0);
    EXPECT_TRUE(fs::exists(held)) << "a running writer's temporary file was removed";
    signalCli(live, SIGTERM);
    signalCli(live, SIGCONT);
    finishCli(live);
    EXPECT_TRUE(temporaryOf(m_newGrid).empty());
}

// The log is written beside its name: a run killed on its way leaves the earlier log whole.
TEST_F(MidRun, KilledRunLeavesTheEarlierLog) {
    const fs::path log = m_dir / "release.log";
    writeBytes(log, "the earlier release's log\r\n");
    m_names.insert(log.filename().string());
    CliProcess process;
    if (!startAndStop(process, {"--log", log.string()}))
        GTEST_SKIP() << "the run ended before it could be stopped";
    EXPECT_EQ(fileBytes(log), "the earlier release's log\r\n");
    EXPECT_FALSE(temporaryOf(log).empty()) << "the log is not written beside its name";
    signalCli(process, SIGTERM);
    signalCli(process, SIGCONT);
    EXPECT_EQ(finishCli(process).signal, SIGTERM);
    EXPECT_EQ(fileBytes(log), "the earlier release's log\r\n");
    expectEarlierIntact();
    EXPECT_EQ(namesIn(m_dir), m_names);
}

TEST_F(MidRun, InputRewrittenInPlaceSaysSo) {
    CliProcess process;
    if (!startAndStop(process))
        GTEST_SKIP() << "the run ended before it could be stopped";
    {
        // Same file, same size, other bytes: the last records' values.
        std::fstream f(m_large, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(-64, std::ios::end);
        const std::string other(48, '\x11');
        f.write(other.data(), static_cast<std::streamsize>(other.size()));
    }
    signalCli(process, SIGCONT);
    const CliRun run = finishCli(process);
    EXPECT_EQ(run.status, kInputChanged) << run.out << run.err;
    EXPECT_EQ(run.err, "tessel-cli: " + m_newGrid.string() + ": "
                       "The grid file changed while it was being read: rewritten, replaced or "
                       "cut.\n"
                       "Grid extraction aborted.\n"
                       "An earlier file of that name is unchanged.\n");
    expectEarlierIntact();
    EXPECT_EQ(namesIn(m_dir), m_names);
}

// Cut while the copy reads it: the read that fails names the cause, not the records.
TEST_F(MidRun, InputCutSaysSo) {
    CliProcess process;
    if (!startAndStop(process))
        GTEST_SKIP() << "the run ended before it could be stopped";
    fs::resize_file(m_large, fs::file_size(m_large) / 2);
    signalCli(process, SIGCONT);
    const CliRun run = finishCli(process);
    EXPECT_EQ(run.status, kInputChanged) << run.out << run.err;
    EXPECT_NE(run.err.find("The grid file changed while it was being read"), std::string::npos)
        << run.err;
    expectEarlierIntact();
}

TEST_F(MidRun, TwoWritersOfOneNameEachLeaveAWholeGrid) {
    // The first run is held mid-copy while a second one writes the same name from another
    // grid and ends; the first then ends too, and its grid, whole, is what stands.
    CliProcess first;
    if (!startAndStop(first))
        GTEST_SKIP() << "the run ended before it could be stopped";
    ASSERT_EQ(writeFixtureGrid((m_dir / "nested.gsb").string(), FixtureKind::Nested), 0);
    std::vector<std::string> args = {"extract", (m_dir / "nested.gsb").string(),
                                     m_newGrid.string(), "--quiet"};
    args.insert(args.end(), kWholeNested.begin(), kWholeNested.end());
    const CliRun second = runCli(args);
    EXPECT_EQ(second.status, 0) << second.out << second.err;
    args[2] = (m_dir / "second.asc").string();
    ASSERT_EQ(runCli(args).status, 0);
    EXPECT_EQ(fileBytes(m_newGrid), fileBytes(m_dir / "second.asc"));

    signalCli(first, SIGCONT);
    const CliRun run = finishCli(first);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    std::vector<std::string> alone = {"extract", m_large.string(),
                                      (m_dir / "alone.asc").string(), "--quiet"};
    alone.insert(alone.end(), kWholeLarge.begin(), kWholeLarge.end());
    ASSERT_EQ(runCli(alone).status, 0);
    EXPECT_TRUE(fileBytes(m_newGrid) == fileBytes(m_dir / "alone.asc"))
        << "the grid that finished last is not whole";
    EXPECT_TRUE(temporaryOf(m_newGrid).empty());
}

} // namespace
