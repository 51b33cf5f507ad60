// extract --dry-run: the plan of the extraction printed instead of run, as text or JSON, and
// the picture of the grid and the plan as SVG (--svg); info --svg: the grid's picture.
#pragma once

#include "ExtractPlan.h"
#include "GridDrawing.h"

#include <cstdio>
#include <string>

// Size of the SVG picture in pixels.
inline constexpr double kSvgWidth = 1024.0;
inline constexpr double kSvgHeight = 768.0;

struct DryRunOutput {
    std::string grid;    // GRID as given
    std::string newFile; // the name a run would write
};

// The plan as the preview shows it, one line each.
std::string dryRunText(const ExtractPlan& plan, bool southEast);
// The plan as JSON (schemaVersion, the names, the encoding and size, the limits as typed and
// as snapped, one object per sub-grid written, or nothingToExtract with the reason).
std::string dryRunJson(const ExtractPlan& plan, const DryRunOutput& names);

// The picture of scene written as SVG to path. Returns 0, 9 or 15 (see writeSvgFile).
int writeScenePicture(const DrawingScene& scene, const std::string& path);
// The line that says why the picture at path was not written (code 9 or 15), with the
// system's reason: a picture is not the output grid, so its words are its own.
std::string pictureFailureText(const std::string& path, int code, int systemError);
