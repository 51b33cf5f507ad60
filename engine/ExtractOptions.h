// What an extraction is asked beyond its limits, and the file type codes, without the engine
// class: the request, the plan and the front ends need these, not CGridEngine.
#pragma once

#include "GridFileInfo.h"
#include "HeaderEdits.h"
#include "GtgWriter.h"

#include <ctime>
#include <optional>

// File type codes of CGridEngine::GridFileType (and gridFileType).
inline constexpr int kTypeAscii = 0;
inline constexpr int kTypeBinary = 1;
inline constexpr int kTypeGtg = 2; // .tif or .tiff: a Geodetic TIFF grid
inline constexpr int kTypeUnknown = -1;

// 0 for "asc", 1 for "gsb", 2 for "tif" or "tiff", in any letter case; -1 for anything else
// (or nullptr).
int gridFileType(const char* fileType);

// How Extract takes its limits. SouthEast: the signs given are ignored, every latitude is
// south and every longitude east. Signed: decimal degrees in the header's own frame,
// latitudes positive north and longitudes positive west, for a grid anywhere on the earth.
enum class LimitSigns { SouthEast, Signed };

// What an extraction may do beyond the dialog's run; the defaults are that run.
struct ExtractOptions {
    // From the signs alone, so that Extract(..., LimitSigns::Signed) reads as it says.
    ExtractOptions(LimitSigns limitSigns = LimitSigns::SouthEast) : signs(limitSigns) {}
    LimitSigns signs;
    ByteOrder byteOrder = ByteOrder::Little; // of a binary new grid
    // Header angles of the new grid in SECONDS whatever the parent's GS_TYPE (the only unit
    // PROJ reads); the shift records are never converted.
    bool secondsHeader = false;
    // A conversion: every sub-grid whole and the overview as it stands (no release stamp, no
    // promotion), whatever the limits; the writer then copies the grid into the new encoding.
    bool wholeGrid = false;
    // An earlier file under the new name that is write-protected is replaced (keeping its
    // mode) instead of refused with 21.
    bool replaceProtected = false;
    GtgWriteOptions gtg; // for a .tif new grid
    // The moment whose local month and year stamp VERSION; none: the wall clock when the
    // selection runs. A job passes its clock's time here, so tests fix the stamp.
    std::optional<std::time_t> releaseTime;
    // Header texts set after the selection (VERSION given or kept, SYSTEM_F ...); none: the
    // new grid as the selection makes it.
    HeaderEdits headerEdits{};
};
