// tessel-cli validate as a script runs it: exit status, the finding lines, the JSON document.
#include "CliRunner.h"

#include "TestFiles.h"
#include "FixtureGrids.h"
#include "GeneratedGrid.h"
#include "LittleEndian.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
constexpr int kNotSound = 1;
// MID01, the second sub-grid of the nested fixture: its GS_COUNT record.
constexpr std::size_t kMid01GsCount = 176 + 176 + 169 * 16 + 10 * 16 + 8;

class ValidateCli : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = scratchFolder(std::string("cli-validate/") + info->name());
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    std::string fixture(const std::string& name, const FixtureOptions& options = {}) {
        EXPECT_EQ(writeFixtureGrid(path(name), FixtureKind::Nested, options), 0);
        return path(name);
    }
    // The nested fixture with MID01's GS_COUNT one too many: the header reader refuses it.
    std::string wrongCount() {
        std::string bytes = fileBytes(fixture("good.gsb"));
        putInt32(reinterpret_cast<unsigned char*>(&bytes[kMid01GsCount]), 170);
        std::ofstream(path("bad.gsb"), std::ios::binary) << bytes;
        return path("bad.gsb");
    }
    fs::path m_dir;
};

TEST_F(ValidateCli, SoundGridExitsZero) {
    for (const char* name : {"nested.gsb", "nested.asc"}) {
        const CliRun run = runCli({"validate", fixture(name), "--strict"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("4 sub-grids, 598 shift records\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\nno findings: the grid is sound\n"), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

// Where info has only "contains errors" (code 4), validate names the sub-grid and field.
TEST_F(ValidateCli, FindingsNameSubGridAndField) {
    const std::string bad = wrongCount();
    const CliRun info = runCli({"info", bad});
    EXPECT_EQ(info.status, 4) << info.err;

    const CliRun run = runCli({"validate", bad});
    EXPECT_EQ(run.status, kNotSound);
    EXPECT_NE(run.out.find("\nerror: sub-grid MID01 (#2), GS_COUNT: GS_COUNT is 170, but 13 rows "
                           "x 13 columns make 169 nodes\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\n1 error: the grid is not sound\n"), std::string::npos) << run.out;

    const CliRun json = runCli({"validate", bad, "--json"});
    EXPECT_EQ(json.status, kNotSound);
    const nlohmann::json doc = nlohmann::json::parse(json.out);
    EXPECT_EQ(doc["schemaVersion"], 2);
    EXPECT_EQ(doc["encoding"], "binary");
    EXPECT_EQ(doc["sound"], false);
    EXPECT_EQ(doc["errors"], 1);
    ASSERT_EQ(doc["findings"].size(), 1u);
    const nlohmann::json& f = doc["findings"][0];
    EXPECT_EQ(f["severity"], "error");
    EXPECT_EQ(f["subGrid"], "MID01");
    EXPECT_EQ(f["subGridNumber"], 2);
    EXPECT_EQ(f["field"], "GS_COUNT");
}

// Warnings alone pass; --strict fails them.
TEST_F(ValidateCli, StrictTurnsWarningsIntoFailure) {
    FixtureOptions radians;
    radians.gsType = "RADIANS";
    const std::string grid = fixture("radians.gsb", radians);
    const CliRun plain = runCli({"validate", grid});
    EXPECT_EQ(plain.status, 0) << plain.out;
    EXPECT_NE(plain.out.find("\nwarning: the file, GS_TYPE: GS_TYPE is RADIANS, not SECONDS: "
                             "PROJ will not read this grid\n"),
              std::string::npos)
        << plain.out;
    EXPECT_NE(plain.out.find("\n1 warning: the grid is sound\n"), std::string::npos) << plain.out;

    const CliRun strict = runCli({"validate", grid, "--strict"});
    EXPECT_EQ(strict.status, kNotSound);
    EXPECT_NE(strict.out.find("\n1 warning: the grid fails the strict check\n"), std::string::npos)
        << strict.out;
    const nlohmann::json doc = nlohmann::json::parse(runCli({"validate", grid, "--json"}).out);
    EXPECT_EQ(doc["sound"], true);
    EXPECT_EQ(doc["findings"][0]["subGrid"], nullptr);
    EXPECT_EQ(doc["findings"][0]["severity"], "warning");
}

TEST_F(ValidateCli, UnreadableFileAndUsage) {
    const CliRun missing = runCli({"validate", path("none.gsb")});
    // Not 1, which says the grid was read and is not sound.
    EXPECT_EQ(missing.status, 66);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("could not be opened for reading"), std::string::npos) << missing.err;
    EXPECT_EQ(runCli({"validate"}).status, 64);
    EXPECT_EQ(runCli({"validate", "a.gsb", "b.gsb"}).status, 64);
    EXPECT_EQ(runCli({"validate", "a.gsb", "--limits", "1", "2", "3", "4"}).status, 64);
}
} // namespace

namespace {
// Findings are written as the walk makes them (through a temporary file), in both forms; the
// document stays whole and its counts count the findings summed up too.
TEST_F(ValidateCli, CappedFindingsInTextAndJson) {
    std::vector<GeneratedSubGrid> stack(6);
    stack[5].parent = -2; // an orphan as well, on the same place as the others
    std::ofstream(path("stack.gsb"), std::ios::binary) << generatedGridBytes(stack);
    CliRun run = runCli({"validate", path("stack.gsb")});
    EXPECT_EQ(run.status, kNotSound);
    EXPECT_NE(run.out.find("error: sub-grid S4 (#5), S_LAT/N_LAT/E_LONG/W_LONG: and 1 more "
                           "overlaps of S4\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\n11 errors: the grid is not sound\n"), std::string::npos) << run.out;

    run = runCli({"validate", path("stack.gsb"), "--json"});
    EXPECT_EQ(run.status, kNotSound);
    const nlohmann::json doc = nlohmann::json::parse(run.out);
    EXPECT_EQ(doc["errors"], 11);
    // 0+1+2+3+3 shown overlaps, one summary, the orphan's PARENT.
    EXPECT_EQ(doc["findings"].size(), 11u);
    EXPECT_EQ(doc["findings"].back()["message"], "and 1 more overlaps of S4");
}
} // namespace
