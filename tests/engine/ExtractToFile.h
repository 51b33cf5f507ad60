// One extraction of a window of parent into the file output, the new grid's type taken from
// the file's extension and its log written to a scratch stream.
#pragma once

#include "GridEngine.h"
#include "ScratchStream.h"
#include "Utf8Path.h"

#include <cstdio>
#include <filesystem>

// Returns the engine's result code.
inline int extractToFile(GridFileInfo* parent, const std::filesystem::path& output, double east,
                         double west, double south, double north) {
    GridFileInfo newGrid{};
    std::snprintf(newGrid.szFileName, sizeof newGrid.szFileName, "%s", utf8Text(output).c_str());
    std::snprintf(newGrid.szFileType, sizeof newGrid.szFileType, "%s",
                  output.extension().string().substr(1).c_str());
    std::FILE* log = scratchStream();
    CGridEngine engine;
    int code = -1;
    engine.Extract(east, west, south, north, parent, &newGrid, log, &code);
    if (log != nullptr)
        std::fclose(log);
    return code;
}
