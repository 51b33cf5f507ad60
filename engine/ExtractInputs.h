// What a front end turns the user's input into before an extraction: angle texts, limits,
// the new file's name and type. Shared by the dialog and tessel-cli, so no Qt here.
#pragma once

#include "GridFileInfo.h"
#include "PathNames.h"
#include "TextCompare.h"

#include <string>

// Limits in decimal degrees: latitudes positive north, longitudes positive west.
struct NewLimits {
    double north = 0.0;
    double south = 0.0;
    double east = 0.0;
    double west = 0.0;
};

// The leading number of a typed text as atof reads it in the C locale, whatever locale the
// front end runs in: leading blanks skipped, reading stops at the first character that does
// not fit, no number gives 0.
double leadingNumber(const std::string& text);

// A typed packed angle text as a south latitude or east longitude in decimal degrees:
// -PackedDmsToDegrees(|atof(text)|). The typed sign is ignored.
double angleFromText(const std::string& text);

// The square of radius metres around a location (decimal degrees, positive north / west).
NewLimits limitsFromLocation(double latitude, double longitude, double radiusMetres);

// 0 when the limits are in order, else 13 (north south of south) or 14 (east west of west).
int checkLimitOrder(const NewLimits& limits);

// Names the new grid: a name without extension gets ".gsb" and type "gsb"; otherwise the
// type is the extension as typed. Returns 0, 16 for a path longer than szFileName holds, or
// 10 for an extension longer than szFileType holds (never stored cut short).
// newFile is updated with the appended extension.
int nameNewGrid(std::string& newFile, GridFileInfo* newGrid);
// The name nameNewGrid will write to: ".gsb" appended when newFile has no extension.
std::string finalNewName(const std::string& newFile);

// Puts the open grid's path and its extension (the type) into its record before the header
// is read again. Returns 0, 16 for a path longer than szFileName holds, or 2 for an extension
// longer than szFileType holds (no supported type is that long). The record is untouched on
// failure.
int nameOpenGrid(const std::string& path, GridFileInfo* grid);

// The page that lists the state land-information agencies, used when no setting names one.
inline constexpr char kDefaultAgenciesAddress[] = "https://www.icsm.gov.au/";

// The warning shown for a grid in the obsolete Australian binary layout, with the address of
// the agencies' page on a line of its own.
std::string obsoleteFormatText(const std::string& agenciesAddress);
