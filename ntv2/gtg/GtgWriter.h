// Writes a grid as a Geodetic TIFF grid (GtgFormat.h): every IFD and its tag values first,
// then the blocks, deflated with the floating-point predictor. The shift values come from a
// source of node rows, block by block, so a grid of any size is written in about 2 MiB.
#pragma once

#include "GridFileInfo.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// Shift records of a grid in NTv2's own order: a sub-grid's row 0 is its southern row and
// column 0 its eastern column; four values per node (latitude shift, longitude shift positive
// west, their accuracies), seconds of arc.
class CGtgShiftSource {
public:
    virtual ~CGtgShiftSource() = default;
    // count nodes of a row from column on, into values (4 x count floats). kSuccess or a
    // result code.
    virtual int ReadNodes(int subGrid, std::int64_t row, std::int64_t column, std::int64_t count,
                          float* values) = 0;
};

enum class AccuracyUnit { ArcSecond, Metre };

struct GtgWriteOptions {
    bool accuracies = true;      // false: --no-accuracy, the two accuracy samples left out
    AccuracyUnit accuracyUnit = AccuracyUnit::ArcSecond;
    int sourceEpsg = 0;          // GeodeticCRSGeoKey; 0 writes none
    int targetEpsg = 0;          // target_crs_epsg_code; 0 writes none
    std::string copyright;       // Copyright tag; empty writes none
    std::string areaOfUse;       // area_of_use item; empty writes none
    std::string sourceName;      // the file named in ImageDescription; empty: none named
    // DateTime as "YYYY:MM:DD HH:MM:SS"; empty: now in UTC, or SOURCE_DATE_EPOCH when set,
    // so that a rebuild can give the same bytes.
    std::string dateTime;
    // Seconds per unit of the grid's header angles, for counting nodes as the reader did;
    // 0: from GS_TYPE.
    double unitSeconds = 0.0;
    bool forceBigTiff = false;   // tests only: BigTIFF whatever the size
    // A conversion's NTv2 records kept for the way back: the datum keywords as the input
    // spells them (SYSTEM_F or DATUM_F, eight characters) and its END record's value.
    bool keepsRecords = false;
    std::string systemFKeyword, systemTKeyword;
    double endValue = 3.33e+32;
};

// Progress from 0 to 1, called once per block.
using GtgProgress = std::function<void(double)>;

// Writes grid's sub-grids (entries named NULL left out) to out, a new file opened as bytes
// and positioned at its start. kSuccess, or the source's code, kOutputWriteFailed or
// kGridHasErrors with *detail saying what failed.
int writeGtg(std::FILE* out, const GridFileInfo& grid, CGtgShiftSource& source,
             const GtgWriteOptions& options, std::string* detail = nullptr,
             const GtgProgress& progress = {});

// The most bytes writeGtg can give grid with these options (every block as Deflate's worst
// case, the accuracies kept unless options leave them out): what a plan shows before writing,
// since the compressed size depends on the values.
std::uint64_t gtgFileBytesBound(const GridFileInfo& grid, const GtgWriteOptions& options);

// True for the extensions that choose this encoding: "tif" and "tiff", any case.
bool isGtgType(const char* fileType);
