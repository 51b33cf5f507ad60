// tessel-enginecut: one CGridEngine::Extract, timed on its own, for the benchmark.
//   tessel-enginecut GRID NEWGRID N S E W
// The limits are packed angle texts as tessel-cli takes them. Prints the seconds that
// Extract took and exits with its result code: what the copy loops cost, without the front
// end's start-up and its 100 ms progress polls.
#include "ExtractInputs.h"
#include "Geodesy.h"
#include "GridEngine.h"

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fputs("usage: tessel-enginecut GRID NEWGRID N S E W\n", stderr);
        return 64;
    }
    GridFileInfo parent{};
    GridFileInfo newGrid{};
    const std::string grid = argv[1];
    int result = 0;
    ReadGridFileHeader(grid.c_str(), extensionOf(grid).c_str(), &parent, &result);
    if (result > 0) {
        std::fprintf(stderr, "tessel-enginecut: %s: %s", argv[1], resultMessage(result));
        return result;
    }
    std::snprintf(parent.szFileName, sizeof parent.szFileName, "%s", grid.c_str());
    std::snprintf(parent.szFileType, sizeof parent.szFileType, "%s", extensionOf(grid).c_str());
    std::string newFile = argv[2];
    if (int code = nameNewGrid(newFile, &newGrid); code != 0)
        return code;
    const double north = angleFromText(argv[3]), south = angleFromText(argv[4]);
    const double east = angleFromText(argv[5]), west = angleFromText(argv[6]);

    CGridEngine engine;
    const auto start = std::chrono::steady_clock::now();
    engine.Extract(east, west, south, north, &parent, &newGrid, nullptr, &result);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    FreeGridFileHeader(&parent);
    std::printf("%.4f\n", took.count());
    return result;
}
