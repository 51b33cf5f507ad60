// Our own geodetic library: the NTv2 header reader and the packed-angle conversions.
// A packed angle is D + M/100 + S/10000 with the angle's sign; printed with "%.4f" it reads
// degrees, point, two digits of minutes, two digits of seconds.
#pragma once

#include "GridFileInfo.h"

// Reads the header of the grid file at path into info. The file's content decides its
// encoding; type, the path's extension without the point ("gsb" binary, "asc" ASCII, "tif",
// any case), only picks the reader of a file whose first bytes show none. *result gets 0, -2
// for the obsolete Australian binary layout, or a positive result code: 1 not readable, 2 type
// not supported (no encoding shown nor named, or a big-endian file in the obsolete layout), 3
// corrupt, 4 contains errors, 16 path too long to hold. A binary file is read in either byte
// order; info->byteOrder tells which. path and type may point into info's own szFileName and
// szFileType.
// On success the overview fields are overwritten, szFileName takes path and szFileType the
// encoding read (type itself when it names that encoding, else "gsb", "asc" or "tif"),
// and info->pSubGrids holds NUM_FILE entries owned by this library: valid until the next read
// into the same record or FreeGridFileHeader, never freed by the caller. On failure the
// earlier table is released, pSubGrids is null and NUM_FILE 0.
void ReadGridFileHeader(const char* path, const char* type, GridFileInfo* info, int* result);

// Releases the sub-grid table that ReadGridFileHeader keeps for info, and clears pSubGrids
// and NUM_FILE.
void FreeGridFileHeader(GridFileInfo* info);

double DegreesToPackedDms(double degrees);
double PackedDmsToDegrees(double packed);
