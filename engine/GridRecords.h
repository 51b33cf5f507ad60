// Encoders of the NTv2 records (sizes and places: ntv2/Layout.h), shared by the record
// readers and writers and by the extraction run's copy loops. Engine-internal.
#pragma once

#include "GridFileInfo.h"
#include "Layout.h"
#include "ShiftText.h"

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <string>
#include <string_view>

// A formatted shift line never needs more (four doubles of float range, fixed, 6 decimals).
inline constexpr std::size_t kAsciiShiftLineMax = 4 * 48 + 2;
// The longest line readAsciiShift (ShiftRecords.h) takes, line end included.
inline constexpr std::size_t kAsciiReadLineMax = 99;


// What a conversion keeps of its input's own records beyond the header record: the datum
// keywords as spelt there (some grids say DATUM_F / DATUM_T) and the END record's value (0
// and 3.3e+32 are found as well as 3.33e+32). The defaults are what the writers always put.
struct KeptRecords {
    char systemF[kNameSize] = "SYSTEM_F";
    char systemT[kNameSize] = "SYSTEM_T";
    double endValue = 3.33e+32;
};
// Reads them from the input grid file (either encoding, its byte order); false (and the
// defaults) where the file does not show them.
bool readKeptRecords(const GridFileInfo* parent, KeptRecords& kept);
// The END record's value as an ASCII END line prints it: "3.33e+032", "0.00e+000".
std::string asciiEndValueText(double value);

// The eleven ASCII header lines, CR LF ended, as the writers put them into the file.
std::string asciiOverviewText(const GridFileInfo* grid, const KeptRecords* kept = nullptr);
std::string asciiSubGridHeaderText(const GridFileInfo* grid, int index);
// True when the sub-grid's six angles, as the writer puts them into the file (in the grid's
// GS_TYPE unit; printed to six decimals in ASCII), read back to a header that the header
// reader takes with the same GS_COUNT.
bool headerAnglesReadBack(const GridFileInfo* grid, int index, bool ascii);
// How far six decimals of the grid's unit move the nodes of sub-grid index of a new grid in
// an ASCII header: its origin and intervals, printed so and read back, place its farthest row
// and column that far from where the same nodes lie in the input sub-grid `from` (the
// input's own header values: doubles in a binary grid, six decimals in an ASCII one). Zero in
// units no coarser than minutes, where six decimals place every node within a hair; in
// DEGREES and RADIANS a tenth of a metre and more.
struct NodeDisplacement {
    double seconds = 0.0; // the larger of the two axes, in seconds of arc along its axis
    double metres = 0.0;  // the same on the earth (a longitude shrunk at the sub-grid's
                          // latitude nearest the equator)
    bool beyondTolerance = false; // by more than the reader's tolerance of one header angle
};
NodeDisplacement asciiNodeDisplacement(const SubGridInfo& from, const GridFileInfo* grid,
                                       int index);

void encodeBinaryShift(const float values[kShiftValueCount], unsigned char* record,
                       ByteOrder order = ByteOrder::Little);
void decodeBinaryShift(const unsigned char* record, float values[kShiftValueCount],
                       ByteOrder order = ByteOrder::Little);
// The end record's value 3.33e+32 in the given order (little: A6 EB FA 07 0D 6B B0 46).
void encodeBinaryEnd(unsigned char record[kBinaryRecordSize], ByteOrder order);

// Formats one shift line with its CR LF into line (kAsciiShiftLineMax bytes); returns its
// length, 42 unless a value needs more than its 10 columns.
std::size_t formatAsciiShift(const float values[kShiftValueCount], char* line);
