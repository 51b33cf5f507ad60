// The input grid deleted, cut or replaced after its header was read and before Extract opens
// it: the front ends read the header again right before each extraction, so only another
// program can do this, and the engine then must not copy the new file's bytes under the old
// header. Each row: the result code, the log, and the file left as the other program left it.
#include "TestFiles.h"
#include "FixtureGrids.h"
#include "Geodesy.h"
#include "GridEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {
struct StaleCase {
    const char* name;
    const char* master; // file name, its extension its encoding
    std::function<void(const fs::path& master)> change;
    int result;
};

void replaceWith(const fs::path& master, const char* scratchName, FixtureKind kind,
                 std::int64_t nodes = 10000) {
    const fs::path other = master.parent_path() / scratchName;
    FixtureOptions options;
    options.nodes = nodes;
    ASSERT_EQ(writeFixtureGrid(other.string(), kind, options), kSuccess);
    fs::rename(other, master);
}

const StaleCase kCases[] = {
    {"unchanged", "master.gsb", [](const fs::path&) {}, kSuccess},
    {"rewritten with the same bytes", "master.gsb",
     [](const fs::path& m) { replaceWith(m, "same.gsb", FixtureKind::Nested); }, kSuccess},
    {"deleted", "master.gsb", [](const fs::path& m) { fs::remove(m); }, kInputNotOpened},
    {"cut inside a sub-grid", "master.gsb",
     [](const fs::path& m) { fs::resize_file(m, fs::file_size(m) / 2); }, kBinaryShiftReadFailed},
    {"replaced by a larger grid", "master.gsb",
     [](const fs::path& m) { replaceWith(m, "large.gsb", FixtureKind::Large, 5000); },
     kBinaryShiftReadFailed},
    {"replaced by an ASCII grid", "master.gsb",
     [](const fs::path& m) { replaceWith(m, "text.asc", FixtureKind::Nested); },
     kBinaryShiftReadFailed},
    {"ASCII replaced by a larger grid", "master.asc",
     [](const fs::path& m) { replaceWith(m, "large.asc", FixtureKind::Large, 5000); },
     kAsciiShiftReadFailed},
    {"ASCII replaced by a binary grid", "master.asc",
     [](const fs::path& m) { replaceWith(m, "bin.gsb", FixtureKind::Large, 5000); },
     kAsciiShiftReadFailed},
};

void PrintTo(const StaleCase& c, std::ostream* os) {
    *os << c.name;
}

class StaleHeader : public testing::TestWithParam<StaleCase> {};

TEST_P(StaleHeader, NeverCopiesAnotherFilesBytes) {
    const StaleCase& c = GetParam();
    const fs::path dir = scratchFolder(
        std::string("stale/") + testing::UnitTest::GetInstance()->current_test_info()->name());
    const fs::path master = dir / c.master;
    ASSERT_EQ(writeFixtureGrid(master.string(), FixtureKind::Nested), kSuccess);
    GridFileInfo parent{};
    int code = -1;
    ReadGridFileHeader(master.c_str(), master.extension().c_str() + 1, &parent, &code);
    ASSERT_EQ(code, kSuccess);

    c.change(master);
    const std::string left = fs::exists(master) ? fileBytes(master) : "";

    GridFileInfo newGrid{};
    std::snprintf(newGrid.szFileName, sizeof newGrid.szFileName, "%s", (dir / "new.gsb").c_str());
    std::snprintf(newGrid.szFileType, sizeof newGrid.szFileType, "gsb");
    const fs::path logPath = dir / "extract.log";
    std::FILE* log = std::fopen(logPath.c_str(), "wb");
    ASSERT_NE(log, nullptr);
    CGridEngine engine;
    engine.Extract(157.0, 149.0, 37.0, 26.0, &parent, &newGrid, log, &code);
    std::fclose(log);
    FreeGridFileHeader(&parent);

    EXPECT_EQ(code, c.result);
    const std::string logText = fileBytes(logPath);
    if (c.result == kInputNotOpened) {
        EXPECT_TRUE(logText.empty()) << logText;
        EXPECT_FALSE(fs::exists(dir / "new.gsb"));
    } else {
        // The section lists what was to be copied before any copying began.
        EXPECT_NE(logText.find("Beginning new Extraction."), std::string::npos);
        EXPECT_NE(logText.find("SUB_NAME:     TOP01   "), std::string::npos) << logText;
    }
    if (c.result != kSuccess && fs::exists(dir / "new.gsb")) {
        // What was written stops before the first sub-grid's records: no end record.
        const std::string written = fileBytes(dir / "new.gsb");
        EXPECT_EQ(written.find("END     "), std::string::npos);
    }
    EXPECT_TRUE((fs::exists(master) ? fileBytes(master) : "") == left) << "the input changed";
}

INSTANTIATE_TEST_SUITE_P(Changes, StaleHeader, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<StaleCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });
} // namespace
