/*
 * Reads one grid's header, refuses a grid that cannot be shown, draws the picture if one was asked
 * for, and then prints the header in a single form. The steps run in that order and a failure ends
 * the command with its code, so a refused grid draws nothing and a failed picture prints no
 * header. The printed forms share one sink that passes each piece straight to out.
 */
#include "InfoCommand.h"
#include "ValuesCommands.h"

#include "InfoOutput.h"
#include "Output.h"
#include "Sha256.h"

#include "ExtractInputs.h"
#include "Geodesy.h"
#include "GridDrawing.h"
#include "OutputFile.h"
#include "ResultCodes.h"
#include "TextCompare.h"
#include "Utf8Path.h"

#include <cerrno>
#include <filesystem>

namespace {
// The reader's header, released however the command ends.
class CHeaderRelease {
public:
    explicit CHeaderRelease(GridFileInfo* grid) : m_pGrid(grid) {}
    ~CHeaderRelease() { FreeGridFileHeader(m_pGrid); }
    // A copy would free the same header a second time.
    CHeaderRelease(const CHeaderRelease&) = delete;
    CHeaderRelease& operator=(const CHeaderRelease&) = delete;

private:
    GridFileInfo* m_pGrid;
};

} // namespace

int runInfo(const CliCommand& command, std::FILE* out, std::FILE* err) {
    GridFileInfo grid{};
    const std::string& path = command.gridPath.empty() ? command.grid : command.gridPath;
    // The type comes from the name as typed, because path may be a different file with a name of
    // its own.
    const std::string type = extensionOf(command.grid);
    int result = kInputNotOpened;
    ReadGridFileHeader(path.c_str(), type.c_str(), &grid, &result);
    // Stands after the read and before the first return, so every way out below frees the header,
    // also after a refused read.
    CHeaderRelease release(&grid);
    // Only a positive result is a refusal. The reader's -2 for the obsolete layout passes on and
    // reaches gridTypeText below.
    if (result > 0) {
        reportGridRefusal(err, command.grid, result);
        return result;
    }
    // As the dialog refuses it on opening: a grid whose sub-grids all name a parent.
    if (!hasTopLevelSubGrid(grid)) {
        reportFailure(err, command.grid, resultMessage(kGridHasErrors));
        return kGridHasErrors;
    }
    if (!command.svgFile.empty()) {
        // Never over the grid itself.
        if (!isStandardOutput(command.svgFile) &&
            namesOneFile(command.grid, command.svgFile)) {
            reportFailure(err, command.svgFile,
                          "the picture's file must not be the grid (see tessel-cli info --help)");
            return kUsageError;
        }
        if (!command.shade.empty()) {
            if (int drawn = writeShadedPicture(grid, command, out, err); drawn != kSuccess)
                return drawn;
        } else {
            DrawingScene scene;
            scene.grid = &grid;
            if (int drawn = writeScenePicture(scene, command.svgFile, out, err); drawn != kSuccess)
                return drawn;
        }
        // The picture is the standard output's one document.
        if (isStandardOutput(command.svgFile))
            return kSuccess;
    }
    const std::string typeText = gridTypeText(grid.szFileType, result);
    const TextSink print = [out](const std::string& piece) { std::fputs(piece.c_str(), out); };
    // The first form set wins: stats, then geojson, json and tree, with plain text when none is.
    if (command.stats)
        return writeInfoStats(grid, command, print, err);
    if (command.geojson) {
        CatalogueFile file;
        file.name = utf8Text(utf8Path(command.grid).filename());
        // A stream's digest is of the bytes it gave, taken while they were copied.
        if (!command.gridSha256.empty()) {
            file.sha256 = command.gridSha256;
            file.bytes = command.gridBytes;
        } else if (!sha256OfFile(path, file.sha256, file.bytes)) {
            reportFailure(err, command.grid, "the file could not be read whole: " +
                                                 systemReason(errno));
            return kInputNotOpened;
        }
        writeInfoGeoJson(grid, file, print);
    } else if (command.json) {
        writeInfoJson(grid, command.grid, typeText, print);
    } else if (command.tree) {
        writeInfoTree(grid, print);
    } else {
        writeInfoText(grid, command.grid, typeText, print);
    }
    return kSuccess;
}
