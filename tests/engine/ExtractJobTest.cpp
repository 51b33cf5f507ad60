// The extraction job: the texts read in the frame of the grid they cut, the output's place
// checked with the names, the release stamp from the job's clock, a run that can be stopped.
#include "ExtractJob.h"

#include "ExtractToFile.h"
#include "FixtureGrids.h"
#include "GridBuilder.h"
#include "GridEngine.h"
#include "Selection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// 44N to 48N, 2W to 4E, every 30': across Greenwich, as France's grids are.
GridBuilder acrossGreenwich() {
    return GridBuilder({{"FR", "NONE", -44.0, -48.0, 4.0, -2.0, 1800.0, 1800.0}});
}
// 36S to 30S, 150E to 156E: wholly south and east.
GridBuilder southEast() {
    return GridBuilder({{"AU", "NONE", 36.0, 30.0, 156.0, 150.0, 1800.0, 1800.0}});
}

ExtractPlan planOf(GridFileInfo& grid, const LimitTexts& texts) {
    CExtractJob job({"grid.gsb", "new.gsb", texts});
    job.UseGrid(grid);
    EXPECT_FALSE(job.CheckInputs().has_value());
    EXPECT_FALSE(job.ResolveLimits().has_value());
    EXPECT_FALSE(job.NameNewGrid().has_value());
    return job.Plan();
}

struct Reading {
    const char* name;
    bool southEastGrid;
    LimitTexts unlettered;
    LimitTexts lettered; // the same window, every text with its letter
};

class TextsInTheGridsFrame : public testing::TestWithParam<Reading> {};

// An unlettered text reads by its sign on a grid that is not wholly south and east, and as
// south / east (sign ignored) on one that is: the window its lettered twin names.
TEST_P(TextsInTheGridsFrame, UnletteredReadsAsItsLetteredTwin) {
    const Reading& r = GetParam();
    GridBuilder grid = r.southEastGrid ? southEast() : acrossGreenwich();
    const ExtractPlan a = planOf(grid.info(), r.unlettered);
    const ExtractPlan b = planOf(grid.info(), r.lettered);
    ASSERT_EQ(a.result, kSuccess) << a.reason;
    ASSERT_EQ(b.result, kSuccess) << b.reason;
    ASSERT_EQ(a.entries.size(), 1u);
    ASSERT_EQ(b.entries.size(), 1u);
    EXPECT_EQ(a.entries[0].subGrid.GS_COUNT, b.entries[0].subGrid.GS_COUNT);
    EXPECT_EQ(a.entries[0].subGrid.E_LONG, b.entries[0].subGrid.E_LONG);
    EXPECT_EQ(a.entries[0].subGrid.W_LONG, b.entries[0].subGrid.W_LONG);
    EXPECT_EQ(a.fileBytes, b.fileBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextsInTheGridsFrame,
    testing::Values(
        // 1 W to 2 E: 5 x 7 nodes, not 1 E to 2 E.
        Reading{"west_by_its_minus", false, {"46N", "45N", "2", "-1"}, {"46N", "45N", "2E", "1W"}},
        Reading{"north_by_no_sign", false, {"46", "45", "2E", "1W"}, {"46N", "45N", "2E", "1W"}},
        Reading{"south_east_ignores_sign", true, {"-31", "-33", "-154", "152"},
                {"31S", "33S", "154E", "152E"}}),
    [](const testing::TestParamInfo<Reading>& info) { return std::string(info.param.name); });

// Out of order on a grid that is not south and east: the code, and how texts were read.
TEST(ExtractJob, OrderRefusalSaysHowTextsAreRead) {
    GridBuilder france = acrossGreenwich();
    CExtractJob job({"grid.gsb", "new.gsb", LimitTexts{"45", "46", "2", "-1"}});
    job.UseGrid(france.info());
    const std::optional<ExtractRefusal> refused = job.ResolveLimits();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->code, kNorthSouthOfSouth);
    EXPECT_NE(refused->note.find("read by its sign"), std::string::npos) << refused->note;

    GridBuilder australia = southEast();
    CExtractJob south({"grid.gsb", "new.gsb", LimitTexts{"33", "31", "154", "152"}});
    south.UseGrid(australia.info());
    const std::optional<ExtractRefusal> plain = south.ResolveLimits();
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->code, kNorthSouthOfSouth);
    EXPECT_EQ(plain->note, ""); // the message as it always was
}

// The new name's place is one of the checks, for every front end: a device is 17 as typed,
// before any file is read, never a new "/dev/null.gsb".
TEST(ExtractJob, DeviceRefusedWithTheNames) {
#if !defined(_WIN32)
    CExtractJob job({"grid.gsb", "/dev/null", LimitTexts{"31", "33", "154", "152"}});
    const std::optional<ExtractRefusal> refused = job.CheckInputs();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->code, kOutputNotRegular);
    EXPECT_EQ(refused->field, RequestField::NewGrid);

    // Also when the name is only given at the naming step (the dialog's own check order).
    CExtractJob named({"grid.gsb", "/dev/null", LimitTexts{"31", "33", "154", "152"}});
    const std::optional<ExtractRefusal> atNaming = named.NameNewGrid();
    ASSERT_TRUE(atNaming.has_value());
    EXPECT_EQ(atNaming->code, kOutputNotRegular);
    EXPECT_EQ(atNaming->field, RequestField::NewGrid);
#endif
}

// The stamp comes from the job's clock, never the wall clock: July 2003 is 0703.
TEST(ExtractJob, ReleaseStampFromItsClock) {
    std::tm july{};
    july.tm_year = 2003 - 1900;
    july.tm_mon = 6;
    july.tm_mday = 15;
    july.tm_hour = 12;
    const std::time_t moment = std::mktime(&july);
    EXPECT_EQ(releaseStamp(moment), "0703");
    GridBuilder grid = southEast();
    CExtractJob job({"grid.gsb", "new.gsb", LimitTexts{"31", "33", "154", "152"}},
                    [moment] { return moment; });
    job.UseGrid(grid.info());
    ASSERT_FALSE(job.ResolveLimits().has_value());
    ASSERT_FALSE(job.NameNewGrid().has_value());
    EXPECT_EQ(std::string(job.Plan().header.VERSION), "NTv20703");
}

// A sub-grid named in the request gives its own limits; an unknown one is refused by name.
TEST(ExtractJob, SubGridLimitsAdopted) {
    GridBuilder grid({{"TOP", "NONE", 36.0, 30.0, 156.0, 150.0, 1800.0, 1800.0},
                      {"MID", "TOP", 34.0, 32.0, 154.0, 152.0, 600.0, 600.0}});
    CExtractJob job({"grid.gsb", "new.gsb", SubGridLimits{"MID"}});
    job.UseGrid(grid.info());
    ASSERT_FALSE(job.ResolveLimits().has_value());
    ASSERT_FALSE(job.NameNewGrid().has_value());
    const ExtractPlan plan = job.Plan();
    ASSERT_EQ(plan.entries.size(), 1u);
    EXPECT_EQ(plan.entries[0].name(), "MID");

    CExtractJob unknown({"grid.gsb", "new.gsb", SubGridLimits{"mid"}});
    unknown.UseGrid(grid.info());
    const std::optional<ExtractRefusal> refused = unknown.ResolveLimits();
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(refused->text.find("TOP, MID"), std::string::npos) << refused->text;
}

// A run told to stop ends with 25 and leaves an earlier file of the new name as it was.
TEST(ExtractJob, CancelledRunKeepsTheEarlierFile) {
    const fs::path dir = fs::path(TESSEL_TEST_TMP) / "extract-job";
    fs::create_directories(dir);
    FixtureGrid record;
    ASSERT_EQ(writeFixtureGrid((dir / "large.gsb").string(), FixtureKind::Large, {}, &record), 0);
    GridFileInfo* parent = record.grid();
    std::snprintf(parent->szFileName, sizeof parent->szFileName, "%s",
                  (dir / "large.gsb").string().c_str());
    std::snprintf(parent->szFileType, sizeof parent->szFileType, "gsb");
    const fs::path output = dir / "kept.gsb";
    { std::ofstream(output, std::ios::binary) << "earlier"; }

    GridFileInfo newGrid{};
    std::snprintf(newGrid.szFileName, sizeof newGrid.szFileName, "%s", output.string().c_str());
    std::snprintf(newGrid.szFileType, sizeof newGrid.szFileType, "gsb");
    std::atomic<bool> stop{true};
    CGridEngine engine;
    engine.SetCancelFlag(&stop);
    int code = -1;
    std::FILE* log = scratchStream();
    // All of the grid, 10S 110E and around it, in the header's frame.
    engine.Extract(-180.0, 0.0, -90.0, 0.0, parent, &newGrid, log, &code,
                   ExtractOptions(LimitSigns::Signed));
    if (log != nullptr)
        std::fclose(log);
    EXPECT_EQ(code, kExtractionCancelled);
    std::ifstream in(output, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier");
}

// Run in pieces, as a window runs it: Done stays false while the worker is held, Poll tells
// the observer, a Cancel before the worker writes ends the run with 25 and leaves the earlier
// file of the new name; a worker that cannot start leaves nothing to wait for.
TEST(ExtractJob, HeldRunCancelledThroughTheJob) {
    const fs::path dir = fs::path(TESSEL_TEST_TMP) / "extract-job-held";
    fs::create_directories(dir);
    const fs::path grid = dir / "large.gsb";
    ASSERT_EQ(writeFixtureGrid(grid.string(), FixtureKind::Large), 0);
    const fs::path output = dir / "kept.gsb";
    { std::ofstream(output, std::ios::binary) << "earlier"; }
    CExtractJob job({grid.string(), output.string(), WholeGrid{}});
    ASSERT_FALSE(job.Prepare().has_value());

    std::function<JobOutcome()> held;
    std::function<void(JobOutcome)> handOver;
    job.SetWorkerLaunch([&](std::function<JobOutcome()> run,
                            std::function<void(JobOutcome)> finished) {
        held = std::move(run);
        handOver = std::move(finished);
        return true;
    });
    std::FILE* log = scratchStream();
    ASSERT_TRUE(job.Start(log));
    EXPECT_FALSE(job.Done());
    struct Seen : CRunObserver {
        int calls = 0;
        int percent = -1;
        void Progress(int done, const std::string&) override {
            ++calls;
            percent = done;
        }
    } seen;
    job.Poll(seen);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.percent, 0);

    job.Cancel();
    handOver(held()); // the worker's part, here on the test's thread
    EXPECT_TRUE(job.Done());
    const JobOutcome outcome = job.Finish();
    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(outcome.result, kExtractionCancelled);
    std::ifstream in(output, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier");

    job.SetWorkerLaunch([](auto, auto) { return false; });
    EXPECT_FALSE(job.Start(log));
    EXPECT_TRUE(job.Done());
    if (log != nullptr)
        std::fclose(log);
}

} // namespace
