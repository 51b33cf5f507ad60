// Encoders of the NTv2 records (sizes and places: ntv2/Layout.h), shared by the record
// readers and writers and by the extraction run's copy loops. Engine-internal.
#pragma once

#include "GridFileInfo.h"
#include "Layout.h"
#include "ShiftText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A formatted shift line never needs more (four doubles of float range, fixed, 6 decimals).
inline constexpr std::size_t kAsciiShiftLineMax = 4 * 48 + 2;
// The longest line ReadAsciiShift takes, line end included.
inline constexpr std::size_t kAsciiReadLineMax = 99;


// The eleven ASCII header lines, CR LF ended, as the writers put them into the file.
std::string asciiOverviewText(const GridFileInfo* grid);
std::string asciiSubGridHeaderText(const GridFileInfo* grid, int index);
// True when the sub-grid's six angles, as the writer puts them into the file (in the grid's
// GS_TYPE unit; printed to six decimals in ASCII), read back to a header that the header
// reader takes with the same GS_COUNT.
bool headerAnglesReadBack(const GridFileInfo* grid, int index, bool ascii);

void encodeBinaryShift(const float values[kShiftValueCount], unsigned char* record,
                       ByteOrder order = ByteOrder::Little);
void decodeBinaryShift(const unsigned char* record, float values[kShiftValueCount],
                       ByteOrder order = ByteOrder::Little);
// The end record's value 3.33e+32 in the given order (little: A6 EB FA 07 0D 6B B0 46).
void encodeBinaryEnd(unsigned char record[kBinaryRecordSize], ByteOrder order);

// Formats one shift line with its CR LF into line (kAsciiShiftLineMax bytes); returns its
// length, 42 unless a value needs more than its 10 columns.
std::size_t formatAsciiShift(const float values[kShiftValueCount], char* line);
