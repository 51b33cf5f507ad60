// tessel-manysubgrids: a binary grid of COUNT small top-level sub-grids (2 x 2 nodes each,
// one minute apart, in rows of 1000 from 10S 110E), written through the engine's writers.
// For the memory figures of tessel-cli info on big sub-grid tables, and the selection's
// figures: SHAPE "orphans" gives each but the first a PARENT that names no sub-grid, "chain" stacks them
// all on the first one's place, each the child of the one before (one chain COUNT deep), and
// "overlapping" stacks them all on that place as top-level sub-grids (each overlaps all).
#include "GridEngine.h"
#include "GridFileInfo.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
constexpr int kUsageError = 64;
constexpr int kPerRow = 1000;
constexpr double kInterval = 60.0;      // seconds between nodes
constexpr double kPitch = 120.0;        // seconds from one sub-grid to the next
constexpr double kNorth = -10 * 3600.0; // 10S, positive north
constexpr double kWest = -110 * 3600.0; // 110E, positive west

void setText(char* field, const std::string& text) {
    std::snprintf(field, kNameSize, "%-8.8s", text.c_str());
}
} // namespace

int main(int argc, char** argv) {
    char* end = nullptr;
    const long count = argc == 3 || argc == 4 ? std::strtol(argv[2], &end, 10) : 0;
    const std::string shape = argc == 4 ? argv[3] : "flat";
    if ((argc != 3 && argc != 4) || end == argv[2] || *end != '\0' || count < 1 ||
        count > 9999999 || (shape != "flat" && shape != "orphans" && shape != "chain" && shape != "overlapping")) {
        std::fputs("usage: tessel-manysubgrids OUT.gsb COUNT [flat|orphans|chain|overlapping]   (COUNT 1 to "
                   "9999999)\n",
                   stderr);
        return kUsageError;
    }
    const bool chain = shape == "chain";
    GridFileInfo grid{};
    setText(grid.GS_TYPE, "SECONDS");
    setText(grid.VERSION, "NTv2.0");
    setText(grid.SYSTEM_F, "AGD66");
    setText(grid.SYSTEM_T, "GDA94");
    grid.MAJOR_F = 6378160.0;
    grid.MINOR_F = 6356774.719;
    grid.MAJOR_T = 6378137.0;
    grid.MINOR_T = 6356752.314;
    grid.NUM_OREC = 11;
    grid.NUM_SREC = 11;
    grid.NUM_FILE = static_cast<int>(count);
    std::vector<SubGridInfo> table(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i) {
        SubGridInfo& g = table[static_cast<size_t>(i)];
        setText(g.SUB_NAME, "S" + std::to_string(i));
        if (shape == "orphans" && i > 0) // the first stays top level: a grid needs one
            setText(g.PARENT, "GONE");
        else
            setText(g.PARENT, chain && i > 0 ? "S" + std::to_string(i - 1) : "NONE");
        setText(g.CREATED, "20240101");
        setText(g.UPDATED, "20240315");
        const long place = chain || shape == "overlapping" ? 0 : i;
        g.N_LAT = kNorth - static_cast<double>(place / kPerRow) * kPitch;
        g.S_LAT = g.N_LAT - kInterval;
        g.W_LONG = kWest - static_cast<double>(place % kPerRow) * kPitch;
        g.E_LONG = g.W_LONG - kInterval;
        g.LAT_INC = kInterval;
        g.LONG_INC = kInterval;
        g.GS_COUNT = 4;
    }
    grid.pSubGrids = table.data();

    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    bool ok = CGridEngine::WriteBinaryOverview(out, &grid);
    for (int i = 0; ok && i < grid.NUM_FILE; ++i) {
        ok = CGridEngine::WriteBinarySubGridHeader(out, &grid, i);
        for (int node = 0; ok && node < 4; ++node)
            ok = CGridEngine::WriteBinaryShift(out, 0.25f * static_cast<float>(node), 0.5f, 0.01f,
                                               0.02f);
    }
    ok = ok && CGridEngine::WriteBinaryEnd(out);
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "tessel-manysubgrids: %s could not be written\n", argv[1]);
        return 1;
    }
    return 0;
}
