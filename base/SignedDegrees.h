// Header angles as signed decimal degrees the way maps and scripts read them: north and east
// positive. The records hold seconds with longitudes positive west (NTv2), so a longitude
// changes its sign on the way out.
#pragma once

#include "GridFileInfo.h"

inline double signedLatitudeDegrees(double secondsNorth) {
    return secondsNorth / kSecondsPerDegree;
}
inline double signedLongitudeDegrees(double secondsWest) {
    // 0.0 - x rather than -x: a meridian on Greenwich reads 0, never -0.
    return 0.0 - secondsWest / kSecondsPerDegree;
}
