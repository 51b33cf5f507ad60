// Node counts of a sub-grid from its limits, as the writer and the copy loops count them.
// Shared by the header reader and the engine, so the two never count differently.
#pragma once

#include "GridFileInfo.h"

#include <cmath>
#include <cstdint>

inline constexpr double kMaxSteps = 2147483647.0; // more nodes than a GS_COUNT can hold

inline constexpr double kStepTolerance = 1e-5;  // seconds: a hair short of a whole interval
inline constexpr double kSixDecimals = 1e-6;     // rounding of an ASCII header angle, in its unit
inline constexpr double kMaxToleranceShare = 0.25; // of an interval

// Whole intervals in span, rounded down once kStepTolerance is added. Rounding down matters:
// a window edge snapped onto the top-level lattice may fall between a child's nodes, and the
// window then starts at the node south or east of it. A header read from six decimals misses
// whole intervals by more than a hair (in DEGREES or RADIANS by far more), so the tolerance
// grows with the unit and the steps, as the header reader's does, but never past a quarter
// interval. -1 for a span no grid has, which the transfer refuses.
inline double latticeTolerance(double span, double interval, double unitSeconds) {
    // Six decimals of the header's unit on each of the edges and on the interval, the last
    // summed over every step of the span: even in SECONDS an interval such as 200/3 s
    // (66.666667) misses 54 steps by 2e-5 s, more than a hair.
    const double tolerance =
        std::fmax(kStepTolerance,
                  kSixDecimals * std::fmax(unitSeconds, 1.0) * (1.0 + std::fabs(span / interval)));
    return std::fmin(tolerance, kMaxToleranceShare * interval);
}

inline std::int64_t wholeSteps(double span, double interval, double unitSeconds = 1.0) {
    const double steps = span / interval;
    if (!(std::fabs(steps) <= kMaxSteps))
        return -1;
    const double tolerance = latticeTolerance(span, interval, unitSeconds);
    return static_cast<std::int64_t>(std::trunc((span + tolerance) / interval));
}

// Columns - 1 and rows - 1 of a sub-grid whose header angles were given in unitSeconds.
inline std::int64_t columnSteps(const SubGridInfo& g, double unitSeconds) {
    return wholeSteps(g.W_LONG - g.E_LONG, g.LONG_INC, unitSeconds);
}
inline std::int64_t rowSteps(const SubGridInfo& g, double unitSeconds) {
    return wholeSteps(g.N_LAT - g.S_LAT, g.LAT_INC, unitSeconds);
}
