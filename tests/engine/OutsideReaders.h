// GDAL's NTv2 driver as an outside reader of the binary grids the engine writes.
#pragma once

#include "CommandOutput.h"
#include "ReadBack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

inline bool haveGdalInfo() {
    return commandOutput("command -v gdalinfo").find("gdalinfo") != std::string::npos;
}

// gdalinfo opens the binary grid at path and lists every sub-grid with the corners the file
// says (GDAL gives pixel edges: half an interval outside the outer nodes).
inline void expectGdalReadsGrid(const std::string& path, const ReadBackGrid& written) {
#if defined(_WIN32)
    // GDAL is Linux's here: the same cases run it in the Linux build.
    (void)path;
    (void)written;
    return;
#endif
    ASSERT_TRUE(haveGdalInfo()) << "gdalinfo (gdal-bin) is needed by the tests";
    std::string overview = commandOutput("gdalinfo '" + path + "' 2>&1");
    ASSERT_NE(overview.find("Driver: NTv2"), std::string::npos) << overview;
    for (std::size_t i = 0; i < written.subGrids.size(); ++i) {
        const ReadBackSubGrid& g = written.subGrids[i];
        std::string name = g.name.substr(0, g.name.find_last_not_of(' ') + 1);
        if (written.subGrids.size() > 1) {
            EXPECT_NE(overview.find("SUBDATASET_" + std::to_string(i) + "_DESC=" + name),
                      std::string::npos)
                << overview;
        }
        std::string info =
            commandOutput("gdalinfo 'NTv2:" + std::to_string(i) + ":" + path + "' 2>&1");
        double x = 0, y = 0;
        int columns = 0, rows = 0;
        std::size_t at = info.find("Origin = (");
        ASSERT_NE(at, std::string::npos) << info;
        std::sscanf(info.c_str() + at, "Origin = (%lf,%lf)", &x, &y);
        at = info.find("Size is ");
        ASSERT_NE(at, std::string::npos) << info;
        std::sscanf(info.c_str() + at, "Size is %d, %d", &columns, &rows);
        EXPECT_EQ(columns, std::lround((g.west - g.east) / g.longInc) + 1) << name;
        EXPECT_EQ(rows, std::lround((g.north - g.south) / g.latInc) + 1) << name;
        EXPECT_NEAR(x, -g.west / 3600.0 - g.longInc / 7200.0, 1e-9) << name;
        EXPECT_NEAR(y, g.north / 3600.0 + g.latInc / 7200.0, 1e-9) << name;
        EXPECT_NE(info.find("SUB_NAME=" + name), std::string::npos) << info;
    }
}
