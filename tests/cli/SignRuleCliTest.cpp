// One reading of unlettered limit texts for the command line and the dialog, decided by the
// grid: south and east on a grid wholly south and east (as always), by the sign elsewhere.
#include "CliRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

std::string proj(const char* name) {
    return std::string("/usr/share/proj/") + name;
}

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SignRuleCli : public testing::Test {
protected:
    void SetUp() override {
        // One folder per test: ctest runs them side by side.
        m_dir = fs::path(TESSEL_TEST_TMP) / "cli-sign-rule" /
                testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    fs::path m_dir;
};

// France across Greenwich: "2 -1" is 2 E to 1 W, the window "2E 1W" names (341 nodes), not
// 1 E to 2 E.
TEST_F(SignRuleCli, UnletteredTextsTakeTheirSignOffSouthEast) {
    if (!fs::exists(proj("ntf_r93.gsb")))
        GTEST_SKIP() << "PROJ's ntf_r93.gsb is not installed";
    CliRun run = runCli({"extract", proj("ntf_r93.gsb"), path("signs.gsb"), "--limits", "46N",
                         "45N", "2", "-1", "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    run = runCli({"extract", proj("ntf_r93.gsb"), path("letters.gsb"), "--limits", "46N", "45N",
                  "2E", "1W", "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(bytesOf(path("signs.gsb")) == bytesOf(path("letters.gsb")));
    run = runCli({"info", path("signs.gsb"), "--json"});
    EXPECT_NE(run.out.find("\"GS_COUNT\": 341"), std::string::npos) << run.out;
}

// Germany: "52 50 10 8" is 52 N to 50 N, 10 E to 8 E, cut as the dialog cuts it.
TEST_F(SignRuleCli, NorthernGridCutWithoutLetters) {
    if (!fs::exists(proj("BETA2007.gsb")))
        GTEST_SKIP() << "PROJ's BETA2007.gsb is not installed";
    CliRun run = runCli({"extract", proj("BETA2007.gsb"), path("de.gsb"), "--limits", "52",
                         "50", "10", "8", "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    run = runCli({"extract", proj("BETA2007.gsb"), path("de-letters.gsb"), "--limits", "52N",
                  "50N", "10E", "8E", "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(bytesOf(path("de.gsb")) == bytesOf(path("de-letters.gsb")));
    // Out of order there: the code, and the reading that made it so.
    run = runCli({"extract", proj("BETA2007.gsb"), path("no.gsb"), "--limits", "50", "52", "10",
                  "8"});
    EXPECT_EQ(run.status, 13);
    EXPECT_NE(run.err.find("read by its sign"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(path("no.gsb")));
}
} // namespace
