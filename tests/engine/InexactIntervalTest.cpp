// A SECONDS grid whose interval has no exact six-decimal form (200/3 s, printed 66.666667)
// cut to ASCII: the header reader must count the nodes the writer wrote, though the printed
// interval falls short over 54 steps by more than the old fixed tolerance of 1e-5 s.
#include "ExtractToFile.h"
#include "Geodesy.h"
#include "GridBuilder.h"
#include "GridEngine.h"
#include "TestFiles.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

namespace {
namespace fs = std::filesystem;

TEST(InexactInterval, AsciiCutOfAThirdsIntervalReadsBack) {
    const fs::path folder = scratchFolder("inexact-interval");
    constexpr double kInterval = 200.0 / 3.0;
    constexpr int kSteps = 54; // 3600 s
    GridBuilder grid({{"THIRDS", "NONE", 31, 30, 151, 150, 60, 60}});
    SubGridInfo& g = grid.sub(0);
    g.LAT_INC = g.LONG_INC = kInterval;
    g.N_LAT = g.S_LAT + kSteps * kInterval;
    g.W_LONG = g.E_LONG + kSteps * kInterval;
    g.GS_COUNT = (kSteps + 1) * (kSteps + 1);
    const fs::path input = folder / "thirds.gsb";
    std::FILE* out = std::fopen(utf8Text(input).c_str(), "wb");
    ASSERT_NE(out, nullptr);
    bool ok = CGridEngine::WriteBinaryOverview(out, &grid.info()) &&
              CGridEngine::WriteBinarySubGridHeader(out, &grid.info(), 0);
    for (int k = 0; ok && k < g.GS_COUNT; ++k)
        ok = CGridEngine::WriteBinaryShift(out, 0.001f * static_cast<float>(k % 97), 0.5f, 0.0f,
                                           0.0f);
    ok = ok && CGridEngine::WriteBinaryEnd(out);
    ASSERT_TRUE(std::fclose(out) == 0 && ok);

    GridFileInfo parent{};
    int code = -1;
    ReadGridFileHeader(utf8Text(input).c_str(), "gsb", &parent, &code);
    ASSERT_EQ(code, kSuccess);
    for (const char* name : {"whole.asc", "whole.gsb"}) {
        const fs::path output = folder / name;
        code = extractToFile(&parent, output, 151.5, 149.5, 31.5, 29.5);
        ASSERT_EQ(code, kSuccess) << name;
        GridFileInfo reread{};
        int again = -1;
        ReadGridFileHeader(utf8Text(output).c_str(), output.extension().string().substr(1).c_str(), &reread,
                           &again);
        EXPECT_EQ(again, kSuccess) << name << ": the tool must read back what it writes";
        if (again == kSuccess) {
            EXPECT_EQ(reread.pSubGrids[0].GS_COUNT, g.GS_COUNT) << name;
        }
        FreeGridFileHeader(&reread);
    }
    FreeGridFileHeader(&parent);
}
} // namespace
