// extract --subgrid NAME: the named sub-grid's limits taken as the new limits, as the dialog
// adopts a sub-grid's limits into its edits, so that the sub-grid and its descendants are kept.
#pragma once

#include "Arguments.h"

#include <string>

// Reads GRID's header and puts the limits of the sub-grid called name into command's four
// limit texts (packed, with hemisphere letters, so they hold in any hemisphere). Returns 0;
// the header reader's code when GRID cannot be read; or kUsageError when no sub-grid has that
// name, with the reason (naming the grid's sub-grids) in error.
int adoptSubGridLimits(CliCommand& command, std::string& error);
