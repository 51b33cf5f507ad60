// extract --dry-run: the plan of the extraction printed instead of run, as text or JSON; its
// picture (--svg) is drawn through the output module's writeScenePicture.
#pragma once

#include "ExtractPlan.h"

#include <string>

struct DryRunOutput {
    std::string grid;    // GRID as given
    std::string newFile; // the name a run would write
};

// The plan as the preview shows it, one line each.
std::string dryRunText(const ExtractPlan& plan, bool southEast);
// The plan as JSON (schemaVersion, the names, the encoding and size, the limits as typed and
// as snapped, one object per sub-grid written, shaped as info's, or nothingToExtract with the
// reason).
std::string dryRunJson(const ExtractPlan& plan, const DryRunOutput& names);
