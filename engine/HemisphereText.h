// Angles anywhere on the earth: a hemisphere letter after a packed angle text ("47.3N",
// "8.3E", "5.3W", "27.3S"), the rule for a text without one, the display form with its
// letter, and the signed bounding box W,S,E,N. No Qt here; the dialog and tessel-cli share it.
//
// The rule, for both front ends:
//   - a text with a letter lies in that hemisphere, whatever the rule (a sign beside a letter
//     is refused as ambiguous);
//   - without a letter, SignRule::SouthEast takes every latitude as south and every longitude
//     as east, the typed sign ignored (tessel-cli's --limits/--location, and the dialog for a
//     grid that lies wholly south and east); SignRule::Signed takes the sign as typed, north
//     and east positive (the dialog for any other grid).
#pragma once

#include "ExtractInputs.h"
#include "GridFileInfo.h"

#include <optional>
#include <string>

enum class AngleAxis { Latitude, Longitude };
enum class SignRule { SouthEast, Signed };

// A typed angle text split into its packed number text and its hemisphere letter ('N', 'S',
// 'E', 'W', upper case; 0 when none). The letter is the last character, in either case, and
// may follow the number after blanks.
struct HemisphereText {
    std::string number;
    char letter = 0;
};
HemisphereText splitHemisphere(const std::string& text);

// Empty when the letter (if any) fits the axis and stands without a sign; else the reason.
std::string hemisphereProblem(const std::string& text, AngleAxis axis);

// The angle in the header's frame, decimal degrees positive north (latitudes) or positive
// west (longitudes), read from a packed text by the rule above. For a text without a letter
// under SouthEast this is angleFromText, bit for bit.
double signedAngleFromText(const std::string& text, AngleAxis axis, SignRule rule);

// True when the text carries a hemisphere letter.
bool hasHemisphereLetter(const std::string& text);

// The display form with the hemisphere letter: the degrees-minutes-seconds form of the
// unsigned number, a blank and the letter, "5° 30' 00\" W". The letter is the text's own, or
// the typed sign's under the Signed rule (north / east for no sign, also for 0).
std::string hemisphereDmsText(const std::string& text, AngleAxis axis);

// A header angle in seconds (positive north / positive west) as stored packed text with its
// letter: DegreesToPackedDms of the magnitude, "%.4f", then N/S or E/W ("47.3000N").
std::string packedHemisphereText(double seconds, AngleAxis axis);

// True when every sub-grid of the grid lies south of the equator and east of Greenwich (edges
// on either line included): the grids the south/east rule was made for. A grid without
// sub-grids counts as one.
bool liesSouthAndEast(const GridFileInfo& grid);

// The limits of a bounding box "W,S,E,N" in signed decimal degrees, north and east positive
// (the form of projsync --bbox), in the header's frame. Nothing, with problem set, when the
// text is not four plain numbers within the earth's ranges or north lies south of south.
std::optional<NewLimits> limitsFromBoundingBox(const std::string& text, std::string& problem);
