// The plan of an extraction as lines of text, shared by the dialog's preview and tessel-cli's
// dry run: one line per sub-grid that will be written (name, parent, limits in the dialog's
// display form, rows x columns, GS_COUNT, what the selection did), one per child dropped to
// stay inside its parent (which, and why) and the new file's size;
// or "nothing to extract" with the reason. UTF-8, lines without their line ends.
#pragma once

#include "ExtractPlan.h"

#include <functional>
#include <string>
#include <vector>

// A header angle in seconds as the dialog shows a sub-grid's limits: for a grid that lies
// south and east, the display form of its packed text, latitudes with their sign, longitudes
// (positive west) without; for any other grid, the display form with its hemisphere letter.
std::string planAngleText(double seconds, bool longitude, bool southEast = true);

// "binary" or "ASCII".
std::string encodingName(bool ascii);

// southEast: the open grid lies south and east (liesSouthAndEast), as the dialog decides it.
std::vector<std::string> planLines(const ExtractPlan& plan, bool southEast = true);
// The same lines handed to take one by one, none held: for plans of 100,000 sub-grids.
void eachPlanLine(const ExtractPlan& plan, bool southEast,
                  const std::function<void(const std::string&)>& take);

// The line that says why nothing is written: "nothing to extract: " and the reason.
std::string nothingToExtractLine(const std::string& reason);
