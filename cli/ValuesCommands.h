// The commands that show what a grid gives: shift at a point, transform a stream of points,
// compare two grids. Each reads only; none writes a grid file.
#pragma once

#include "Arguments.h"
#include "InfoOutput.h" // jsonString

#include <cstdio>
#include <string>

int runShift(const CliCommand& command, std::FILE* out, std::FILE* err);
int runTransform(const CliCommand& command, std::FILE* in, std::FILE* out, std::FILE* err);
int runCompare(const CliCommand& command, std::FILE* out, std::FILE* err);

// A finite number as JSON with the given decimals (trailing zeros kept), null otherwise.
std::string jsonFixed(double value, int decimals);
// "tessel-cli: GRID: message" for a grid the header reader refuses; returns the code.
int gridRefused(const std::string& path, int code, std::FILE* err);
