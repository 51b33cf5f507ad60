// The plan of an extraction as lines of text, shared by the dialog's preview and tessel-cli's
// dry run: one line per sub-grid that will be written (name, parent, limits in the dialog's
// display form, rows x columns, GS_COUNT, what the selection did) and the new file's size;
// or "nothing to extract" with the reason. UTF-8, lines without their line ends.
#pragma once

#include "ExtractPlan.h"

#include <string>
#include <vector>

// A header angle in seconds as the dialog shows a sub-grid's limits: the display form of its
// packed text, latitudes with their sign, longitudes (positive west) without.
std::string planAngleText(double seconds, bool longitude);

// "binary" or "ASCII".
std::string encodingName(bool ascii);

std::vector<std::string> planLines(const ExtractPlan& plan);

// The line that says why nothing is written: "nothing to extract: " and the reason.
std::string nothingToExtractLine(const std::string& reason);
