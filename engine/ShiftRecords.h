// One shift record read from or written to a stream in the file's encoding: four values
// (latitude shift, longitude shift, their accuracies), little-endian binary or a CR LF ended
// ASCII line. The copy loops convert whole rows in memory; these serve single records.
#pragma once

#include <cstdio>

// 0, or 7 (ASCII) / 8 (binary) when the record cannot be read.
int readAsciiShift(std::FILE* in, float values[4]);
int readBinaryShift(std::FILE* in, float values[4]);
// False when the stream did not take every byte.
bool writeAsciiShift(std::FILE* out, const float values[4]);
