// tessel-cli info: reads GRID's header and shows it (text, --json, --tree, --geojson), and
// draws it with --svg.
#pragma once

#include "Arguments.h"

#include <cstdio>

// Prints GRID's header to out; a failure prints its message to err. Returns 0 or the
// reader's positive code (9 or 15 for a picture that could not be written, 64 for a picture
// over the grid).
int runInfo(const CliCommand& command, std::FILE* out, std::FILE* err);
