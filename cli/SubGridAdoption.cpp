/*
 * Turns the sub-grid name in a command into extraction limits. It reads the grid's header, finds
 * the first sub-grid of that name and stores its four limits in the command as text, in place of
 * any bounding box. The command is changed only on success; each way out frees the header.
 */
#include "SubGridAdoption.h"

#include "ExtractInputs.h"
#include "Geodesy.h"
#include "HemisphereText.h"
#include "ResultCodes.h"

namespace {
constexpr int kNamesListed = 20; // a list longer than this ends in "..."

} // namespace

int adoptSubGridLimits(CliCommand& command, std::string& error) {
    GridFileInfo grid{};
    int code = nameOpenGrid(command.grid, &grid);
    if (code == kSuccess)
        ReadGridFileHeader(grid.szFileName, grid.szFileType, &grid, &code);
    if (code > 0) {
        FreeGridFileHeader(&grid);
        return code;
    }
    // Names are compared as NTv2 compares them, letter case included; the first of equal
    // names is the one a PARENT finds.
    const SubGridInfo* found = nullptr;
    std::string names;
    for (int i = 0; i < grid.NUM_FILE; ++i) {
        const SubGridInfo& g = grid.pSubGrids[i];
        const std::string name = trimmedName(g.SUB_NAME);
        if (found == nullptr && name == command.subGrid)
            found = &g;
        // With 25 sub-grids the first 20 are named, the 21st adds ", ..." and the rest add
        // nothing.
        if (i < kNamesListed)
            names += (i > 0 ? ", " : "") + name;
        else if (i == kNamesListed)
            names += ", ...";
    }
    if (found == nullptr) {
        error = "no sub-grid of " + command.grid + " is named '" + command.subGrid +
                "' (its sub-grids: " + names + ")";
        FreeGridFileHeader(&grid);
        return kUsageError;
    }
    command.limitsMode = true;
    command.boundingBox.clear();
    // found points into the header's records, so the limits must be turned into text before the
    // header is freed.
    command.north = packedHemisphereText(found->N_LAT, AngleAxis::Latitude);
    command.south = packedHemisphereText(found->S_LAT, AngleAxis::Latitude);
    command.east = packedHemisphereText(found->E_LONG, AngleAxis::Longitude);
    command.west = packedHemisphereText(found->W_LONG, AngleAxis::Longitude);
    FreeGridFileHeader(&grid);
    return kSuccess;
}
