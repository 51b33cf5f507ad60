// extract --dry-run: the plan of the extraction printed instead of run, as text or JSON; its
// picture (--svg) is drawn through the output module's writeScenePicture.
#pragma once

#include "ExtractPlan.h"
#include "Output.h"

#include <string>

struct DryRunOutput {
    std::string grid;    // GRID as given
    std::string newFile; // the name a run would write
};

// Both forms are handed to write piece by piece as they are made: a plan of 100,000
// sub-grids is never held as text.
// The plan as the preview shows it, one line each.
void writeDryRunText(const ExtractPlan& plan, bool southEast, const TextSink& write);
// The plan as JSON (schemaVersion, the names, the encoding and size, the limits as typed and
// as snapped, one object per sub-grid written, shaped as info's, or nothingToExtract with the
// reason; the children dropped to stay inside their parents when there are any).
void writeDryRunJson(const ExtractPlan& plan, const DryRunOutput& names, const TextSink& write);
