// Inputs the fuzz targets found, kept as fixtures: each is refused, or read into a header
// whose every sub-grid has exactly the rows and columns the engine will count.
#include "Geodesy.h"
#include "GridGeometry.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(FuzzRegressions, AcceptedHeadersCountAsTheEngineCounts) {
    const fs::path folder = fs::path(TESSEL_SOURCE_DIR) / "tests" / "fuzz" / "regressions";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string path = entry.path().string();
        const std::string type = entry.path().extension().string().substr(1);
        GridFileInfo info{};
        int code = -1;
        ReadGridFileHeader(path.c_str(), type.c_str(), &info, &code);
        ++files;
        if (code > 0)
            continue;
        const double unit = secondsPerAngleUnit(info.GS_TYPE);
        for (int i = 0; i < info.NUM_FILE; ++i) {
            const SubGridInfo& g = info.pSubGrids[i];
            EXPECT_EQ((columnSteps(g, unit) + 1) * (rowSteps(g, unit) + 1), g.GS_COUNT)
                << path << " sub-grid " << i;
        }
        FreeGridFileHeader(&info);
    }
    EXPECT_GT(files, 0);
}
