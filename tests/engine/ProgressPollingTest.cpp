// The progress and sub-grid name polled from a second thread while a real Extract runs on a
// worker, as the dialog and tessel-cli do. Run under ThreadSanitizer by the test command.
#include "FixtureGrids.h"
#include "ScratchStream.h"
#include "GridEngine.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {
struct PollingCase {
    const char* name;
    const char* input;  // file name of the fixture, its extension its encoding
    const char* output; // file name of the new grid
};

class ProgressPolling : public testing::TestWithParam<PollingCase> {};

TEST_P(ProgressPolling, RisesSteadilyToTheEndWhileTheWorkerWrites) {
    const PollingCase& c = GetParam();
    const auto folder = scratchFolder(std::string("polling-") + c.name);
    FixtureOptions options;
    options.nodes = 150000; // long enough for many polls, even without sanitizers
    FixtureGrid parent;
    ASSERT_EQ(writeFixtureGrid((folder / c.input).string(), FixtureKind::Large, options, &parent),
              kSuccess);
    GridFileInfo newGrid{};
    std::snprintf(newGrid.szFileName, sizeof newGrid.szFileName, "%s",
                  (folder / c.output).string().c_str());
    std::snprintf(newGrid.szFileType, sizeof newGrid.szFileType, "%s",
                  std::filesystem::path(c.output).extension().string().c_str() + 1);
    std::FILE* log = std::fopen((folder / "extract.log").string().c_str(), "wb");
    ASSERT_NE(log, nullptr);

    // The whole grid, in degrees; Extract takes the magnitudes as south and east.
    const SubGridInfo& g = parent.table[0];
    CGridEngine engine;
    int result = -1;
    std::atomic<bool> extracting{true};
    std::thread worker([&] {
        engine.Extract(g.E_LONG / 3600.0, g.W_LONG / 3600.0, g.S_LAT / 3600.0, g.N_LAT / 3600.0,
                       parent.grid(), &newGrid, log, &result);
        extracting.store(false, std::memory_order_release);
    });
    std::vector<int> progress;
    std::vector<std::string> names;
    while (extracting.load(std::memory_order_acquire)) {
        const int p = engine.GetProgress();
        if (progress.empty() || progress.back() != p)
            progress.push_back(p);
        std::string name = engine.GetSubGridName();
        if (names.empty() || names.back() != name)
            names.push_back(std::move(name));
        std::this_thread::yield();
    }
    worker.join();
    std::fclose(log);

    EXPECT_EQ(result, kSuccess);
    for (size_t i = 0; i < progress.size(); ++i) {
        EXPECT_GE(progress[i], 0);
        EXPECT_LE(progress[i], 100);
        if (i > 0) {
            EXPECT_GT(progress[i], progress[i - 1]) << "progress fell back";
        }
    }
    // Before the first sub-grid the name is the engine's initial blank, then the one copied.
    for (const std::string& name : names)
        EXPECT_TRUE(name == " " || name == "LARGE   ") << '"' << name << '"';
    EXPECT_GE(engine.GetProgress(), 99);
    EXPECT_EQ(engine.GetSubGridName(), "LARGE   ");
}

// A binary shift value of 1e20 prints far wider than its ten ASCII columns, so the new file
// outgrows the size the progress is measured against (found by fuzz_extraction).
// Values too wide for their ASCII columns once outgrew the expected size (progress 101); such a
// run is now refused, and its progress still never passes 100 on the way.
TEST(Progress, ValuesTooWideForTheirColumnsStopAt100) {
    const auto folder = scratchFolder("progress-wide");
    FixtureGrid parent;
    const std::string input = (folder / "wide.gsb").string();
    ASSERT_EQ(writeFixtureGrid(input, FixtureKind::Nested, {}, &parent), kSuccess);
    std::FILE* f = std::fopen(input.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    const float wide[4] = {1e20f, -1e20f, 1e20f, 1e20f};
    for (int k = 0; k < 20; ++k) {
        ASSERT_EQ(fseeko(f, parent.table[3].lBinaryOffset + 16 * k, SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(wide, sizeof wide, 1, f), 1u);
    }
    ASSERT_EQ(std::fclose(f), 0);

    GridFileInfo newGrid{};
    std::snprintf(newGrid.szFileName, sizeof newGrid.szFileName, "%s",
                  (folder / "new.asc").string().c_str());
    std::snprintf(newGrid.szFileType, sizeof newGrid.szFileType, "asc");
    std::FILE* log = scratchStream();
    CGridEngine engine;
    int result = -1;
    engine.Extract(157.0, 149.0, 37.0, 26.0, parent.grid(), &newGrid, log, &result);
    std::fclose(log);
    EXPECT_EQ(result, kShiftValueUnfit);
    EXPECT_LE(engine.GetProgress(), 100);
    EXPECT_FALSE(std::filesystem::exists(folder / "new.asc"));
}

INSTANTIATE_TEST_SUITE_P(Encodings, ProgressPolling,
                         testing::Values(PollingCase{"BinaryToAscii", "large.gsb", "new.asc"},
                                         PollingCase{"AsciiToBinary", "large.asc", "new.gsb"}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
