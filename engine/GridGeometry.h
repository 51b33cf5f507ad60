// Node counts of a sub-grid from its limits, as the writer and the copy loops count them.
// Engine-internal.
#pragma once

#include "GridFileInfo.h"

#include <cmath>
#include <cstdint>

inline constexpr double kMaxSteps = 2147483647.0; // more nodes than a GS_COUNT can hold

// Whole intervals in span, to the nearest. The spans of a sub-grid and of a window snapped
// onto its nodes are whole numbers of intervals up to the rounding of the header's unit:
// six decimals of DEGREES or RADIANS miss by far more than a hair, and rounding down would
// lose a row or column and shift every row. The header reader counts the same way.
// -1 for a span no grid has, which the transfer refuses.
inline std::int64_t wholeSteps(double span, double interval) {
    const double steps = span / interval;
    if (!(std::fabs(steps) <= kMaxSteps))
        return -1;
    return std::llround(steps);
}

// Columns - 1 and rows - 1 of a sub-grid.
inline std::int64_t columnSteps(const SubGridInfo& g) {
    return wholeSteps(g.W_LONG - g.E_LONG, g.LONG_INC);
}
inline std::int64_t rowSteps(const SubGridInfo& g) {
    return wholeSteps(g.N_LAT - g.S_LAT, g.LAT_INC);
}
