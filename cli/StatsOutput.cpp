// info --stats [--json]: the ranges of a grid's values, one sub-grid at a time.
#include "ValuesCommands.h"

#include "GridStats.h"
#include "HeaderText.h"
#include "Output.h"
#include "ResultCodes.h"
#include "ShadeDrawing.h"
#include "SvgCanvas.h"

#include <memory>

namespace {
// Indexed by the same k as SubGridStats::values, as kTexts is: the order of both must follow that
// array. These names are the JSON member names scripts rely on.
const char* const kNames[kNodeValues] = {"latitudeShiftSeconds", "longitudeShiftSeconds",
                                         "latitudeAccuracySeconds", "longitudeAccuracySeconds"};
const char* const kTexts[kNodeValues] = {"latitude shift", "longitude shift",
                                         "latitude accuracy", "longitude accuracy"};

Json rangeJson(const ValueRange& r) {
    // Without a counted value there is no minimum, maximum or mean to give, so the whole range is
    // null.
    if (r.count == 0)
        return nullptr;
    return {{"minimum", jsonNumber(r.minimum)},
            {"maximum", jsonNumber(r.maximum)},
            {"mean", jsonNumber(r.mean())}};
}

std::string rangeText(const char* what, const ValueRange& r, const char* unit, int decimals) {
    std::string line = std::string("  ") + what + ":";
    // Pads the label so that the values line up. The longest, "  longitude accuracy:", has 21
    // characters and keeps one blank; a label beyond 22 would be cut.
    line.resize(22, ' ');
    if (r.count == 0)
        return line + "no value\n";
    return line + "min " + fixedDecimals(r.minimum, decimals) + unit + ", max " +
           fixedDecimals(r.maximum, decimals) + unit + ", mean " +
           fixedDecimals(r.mean(), decimals) + unit + "\n";
}
} // namespace

int writeInfoStats(const GridFileInfo& grid, const CliCommand& command,
                   const std::function<void(const std::string&)>& print, std::FILE* err) {
    // Stays null for text output; the callback and the endings below choose the form by testing
    // it.
    std::unique_ptr<JsonWriter> json;
    if (command.json) {
        json = std::make_unique<JsonWriter>(print);
        json->member("file", jsonText(command.grid));
        json->beginArray("subGrids");
    }
    std::string problem;
    const int code = gridStats(
        grid,
        [&](const SubGridStats& s) {
            const SubGridInfo& g = grid.pSubGrids[s.subGrid];
            if (json) {
                Json e;
                e["subGrid"] = trimmedHeaderFieldText(g.SUB_NAME);
                e["subGridNumber"] = s.subGrid + 1;
                e["nodes"] = g.GS_COUNT;
                for (int k = 0; k < kNodeValues; ++k)
                    e[kNames[k]] = rangeJson(s.values[k]);
                e["shiftMetres"] = rangeJson(s.magnitudeMetres);
                e["notFinite"] = s.notFinite;
                json->element(e);
                return;
            }
            std::string t = "Sub-grid " + trimmedHeaderFieldText(g.SUB_NAME) + " (" +
                            std::to_string(g.GS_COUNT) + " nodes)\n";
            for (int k = 0; k < kNodeValues; ++k)
                t += rangeText(kTexts[k], s.values[k], "\"", 6);
            t += rangeText("shift in metres", s.magnitudeMetres, " m", 4);
            // The text mentions such values only when there are some; the JSON always carries the
            // count.
            if (s.notFinite > 0)
                t += "  " + std::to_string(s.notFinite) + " values are no number\n";
            print(t);
        },
        problem);
    if (code != kSuccess) {
        // What was printed cannot be taken back, so the array and document stay open. The line
        // feed only ends the unfinished line, and the returned code marks the failure.
        if (json)
            print("\n");
        reportFailure(err, command.grid, resultMessage(code));
        reportProblem(err, problem);
        return code;
    }
    if (json) {
        json->endArray();
        json->finish();
    }
    return kSuccess;
}

int writeShadedPicture(const GridFileInfo& grid, const CliCommand& command, std::FILE* out,
                       std::FILE* err) {
    ShadeMode mode = ShadeMode::Latitude;
    shadeModeNamed(command.shade, mode);
    SvgCanvas canvas;
    std::string problem;
    // The picture is drawn whole in memory before writePicture is called, so a grid that cannot be
    // read leaves the output file untouched.
    const int code = drawShadedGrid(canvas, grid, mode, kSvgWidth, kSvgHeight, problem);
    if (code != kSuccess) {
        reportFailure(err, command.grid, resultMessage(code));
        reportProblem(err, problem);
        return code;
    }
    return writePicture(command.svgFile, canvas.document(), out, err);
}
