// The commands that show what a grid gives: shift at a point, transform a stream of points,
// compare two grids. Each reads only; none writes a grid file.
#pragma once

#include "Arguments.h"
#include "GridFileInfo.h"

#include <cstdio>
#include <functional>
#include <string>

int runShift(const CliCommand& command, std::FILE* out, std::FILE* err);
int runTransform(const CliCommand& command, std::FILE* in, std::FILE* out, std::FILE* err);
int runCompare(const CliCommand& command, std::FILE* out, std::FILE* err);
// info --svg FILE --shade MODE: the shaded picture written to FILE ('-': out); the status.
int writeShadedPicture(const GridFileInfo& grid, const CliCommand& command, std::FILE* out,
                       std::FILE* err);
// info --stats [--json]: one sub-grid at a time through print; returns the exit status.
int writeInfoStats(const GridFileInfo& grid, const CliCommand& command,
                   const std::function<void(const std::string&)>& print, std::FILE* err);

// A finite number with the given decimals (trailing zeros kept), "null" otherwise.
std::string fixedDecimals(double value, int decimals);
// value with ten decimals, exactly as printf's "%.10f" gives it, into text (kFixedTextSize
// bytes); returns the length. The general conversion costs more than the whole shift of a
// point, so a value whose scaled form lies clear of a rounding tie is written from that integer.
inline constexpr std::size_t kFixedTextSize = 352; // the widest double, ten decimals
std::size_t fixedTenDecimals(double value, char* text);
// A number rounded to the given decimals, for JSON.
double roundedTo(double value, int decimals);
// The reader's message for a grid it refuses, on err; returns the code.
int gridRefused(const std::string& path, int code, std::FILE* err);
