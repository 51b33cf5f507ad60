// Which sub-grids of the parent go into the new grid, and with which limits.
#include "GridEngine.h"
#include "GridGeometry.h"

#include <cmath>
#include <cstring>

namespace {
constexpr double kContainTolerance = 1e-5; // seconds: inside, spans and touches tests
constexpr double kSixthDecimal = 1e-6;     // of a header angle in its own unit
constexpr double kSnapTolerance = 1e-8;    // seconds: "already on a node line"
constexpr int kStampOffset = 4;            // VERSION characters 5..8 take the month and year
constexpr int kStampLength = 4;

// The containment tolerance of a grid: a header angle in MINUTES, DEGREES or RADIANS is held
// to six decimals in ASCII files, so its edges and the node lines snapped from them lie up
// to a unit of the sixth decimal apart, far more than the tolerance of seconds. Taking that
// gap for a sliver of area kept a one-row sub-grid whose south and north read the same.
double containTolerance(const GridFileInfo* grid) {
    return std::fmax(kContainTolerance, kSixthDecimal * secondsPerAngleUnit(grid->GS_TYPE));
}

bool near(double a, double b, double tolerance) {
    return std::fabs(a - b) < tolerance;
}

// One axis of the overlap test. lo/hi are the new limits on that axis, gLo/gHi the
// sub-grid's edges. Returns the count; marks which new limits fall inside the sub-grid.
int overlapCount(double lo, double hi, double gLo, double gHi, double eps, bool& loInside,
                 bool& hiInside) {
    int count = 0;
    loInside = (lo > gLo || near(lo, gLo, eps)) && (lo < gHi || near(lo, gHi, eps));
    hiInside = (hi > gLo || near(hi, gLo, eps)) && (hi < gHi || near(hi, gHi, eps));
    count += loInside ? 1 : 0;
    count += hiInside ? 1 : 0;
    if ((lo < gLo || near(lo, gLo, eps)) && (hi > gHi || near(hi, gHi, eps)))
        ++count; // spans the sub-grid
    if (near(lo, gHi, eps) || near(hi, gLo, eps))
        count = 0; // meets it only along an edge
    return count;
}

// Moves value outward onto a node line at whole intervals from edge; direction +1 or -1.
void snapOutward(double& value, double edge, double interval, double direction,
                 double tolerance = kSnapTolerance) {
    double r = std::fmod(std::fabs(value - edge), interval);
    if (r > tolerance && std::fabs(r - interval) > tolerance)
        value += direction * r;
}

// A child whose nodes miss its top-level ancestor's lattice would get a replaced edge between
// two of its own nodes: its window starts at the node outside that edge, so the edge moves
// there too, or the new grid's header would place every node a fraction of an interval off.
// Where the lattices agree (the usual nesting) nothing moves.
void snapOntoOwnNodes(SubGridInfo& out, const SubGridInfo& g, double unit, bool east, bool west,
                      bool south, bool north) {
    auto own = [&](double& value, double edge, double interval, double direction) {
        snapOutward(value, edge, interval, direction,
                    latticeTolerance(value - edge, interval, unit));
    };
    if (north)
        own(out.N_LAT, g.N_LAT, g.LAT_INC, +1.0);
    if (south)
        own(out.S_LAT, g.S_LAT, g.LAT_INC, -1.0);
    if (west)
        own(out.W_LONG, g.W_LONG, g.LONG_INC, +1.0);
    if (east)
        own(out.E_LONG, g.E_LONG, g.LONG_INC, -1.0);
}
} // namespace

void CGridEngine::PrepareNewHeader(double east, double west, double south, double north,
                                   const GridFileInfo* parent, GridFileInfo* newGrid) {
    // Every latitude is south and every longitude east, whatever sign the caller gave. The
    // sign flip is exact, so the seconds are those of |value| x -3600 bit for bit.
    PrepareNewHeaderSigned(-std::fabs(east), -std::fabs(west), -std::fabs(south),
                           -std::fabs(north), parent, newGrid);
}

void CGridEngine::PrepareNewHeaderSigned(double east, double west, double south, double north,
                                         const GridFileInfo* parent, GridFileInfo* newGrid) {
    copyName(newGrid->GS_TYPE, parent->GS_TYPE);
    copyName(newGrid->VERSION, parent->VERSION);
    copyName(newGrid->SYSTEM_F, parent->SYSTEM_F);
    copyName(newGrid->SYSTEM_T, parent->SYSTEM_T);
    newGrid->MAJOR_F = parent->MAJOR_F;
    newGrid->MAJOR_T = parent->MAJOR_T;
    newGrid->MINOR_F = parent->MINOR_F;
    newGrid->MINOR_T = parent->MINOR_T;
    newGrid->NUM_OREC = parent->NUM_OREC;
    newGrid->NUM_SREC = parent->NUM_SREC;
    newGrid->NUM_FILE = parent->NUM_FILE;

    char stamp[100];
    FormatTime(stamp, "%m%y");
    if (std::strlen(stamp) == kStampLength)
        std::memcpy(newGrid->VERSION + kStampOffset, stamp, kStampLength);

    // The header's frame: seconds positive north and positive west.
    SelectSubGrids(east * kSecondsPerDegree, west * kSecondsPerDegree, south * kSecondsPerDegree,
                   north * kSecondsPerDegree, parent, newGrid);
}

void CGridEngine::SelectSubGrids(double e, double w, double s, double n,
                                 const GridFileInfo* parent, GridFileInfo* newGrid) {
    const double unit = secondsPerAngleUnit(parent->GS_TYPE);
    const double eps = containTolerance(parent);
    for (int i = 0; i < parent->NUM_FILE; ++i) {
        const SubGridInfo& g = parent->pSubGrids[i];
        SubGridInfo& out = newGrid->pSubGrids[i];
        double se = e, sw = w, ss = s, sn = n; // snapping of one sub-grid never carries over
        SnapLimits(se, sw, ss, sn, parent, i);

        bool eastIn, westIn, southIn, northIn;
        int lonCount = overlapCount(se, sw, g.E_LONG, g.W_LONG, eps, eastIn, westIn);
        int latCount = overlapCount(ss, sn, g.S_LAT, g.N_LAT, eps, southIn, northIn);

        if (lonCount >= 1 && latCount >= 1) {
            out = g;
            if (eastIn)
                out.E_LONG = se;
            if (westIn)
                out.W_LONG = sw;
            if (southIn)
                out.S_LAT = ss;
            if (northIn)
                out.N_LAT = sn;
            snapOntoOwnNodes(out, g, unit, eastIn, westIn, southIn, northIn);
        }
        // Kept only with area: a window less than one interval high or wide (equal north and
        // south limits on a node line, or a sliver between an edge and a node line that miss
        // each other by the rounding of the header's unit) would be written as one row or
        // column whose limits no header reader takes for a grid.
        const bool keep = lonCount >= 1 && latCount >= 1 &&
                          wholeSteps(out.N_LAT - out.S_LAT, out.LAT_INC, unit) >= 1 &&
                          wholeSteps(out.W_LONG - out.E_LONG, out.LONG_INC, unit) >= 1;
        if (!keep) {
            copyName(out.SUB_NAME, kDroppedName);
            copyName(out.PARENT, kBlankName);
            --newGrid->NUM_FILE;
        }
    }
    if (newGrid->NUM_FILE > 1)
        PromoteEqualChildren(newGrid, parent->NUM_FILE);
}

void CGridEngine::SnapLimits(double& e, double& w, double& s, double& n,
                             const GridFileInfo* parent, int index) {
    const SubGridInfo* table = parent->pSubGrids;
    int ref = index;
    // Walk up to the top-level ancestor; bounded, so a circle of PARENT names ends too.
    for (int step = 0; step < parent->NUM_FILE && !sameName(table[ref].PARENT, kTopLevelParent);
         ++step) {
        int found = -1;
        for (int j = 0; j < parent->NUM_FILE; ++j) {
            if (sameName(table[j].SUB_NAME, table[ref].PARENT)) {
                found = j;
                break;
            }
        }
        if (found < 0)
            break;
        ref = found;
    }
    const SubGridInfo& r = table[ref];
    snapOutward(n, r.N_LAT, r.LAT_INC, +1.0);
    snapOutward(s, r.S_LAT, r.LAT_INC, -1.0);
    snapOutward(w, r.W_LONG, r.LONG_INC, +1.0);
    snapOutward(e, r.E_LONG, r.LONG_INC, -1.0);
}

void CGridEngine::PromoteEqualChildren(GridFileInfo* newGrid, int count) {
    SubGridInfo* table = newGrid->pSubGrids;
    bool changed = true;
    while (changed) {
        changed = false;
        for (int i = 0; i < count; ++i) {
            SubGridInfo& top = table[i];
            // An entry already dropped or replaced is no longer a top-level sub-grid.
            if (!sameName(top.PARENT, kTopLevelParent) || sameName(top.SUB_NAME, kDroppedName))
                continue;
            bool promoted = false;
            for (int j = 0; j < count; ++j) {
                SubGridInfo& child = table[j];
                if (j == i || sameName(child.SUB_NAME, kDroppedName) ||
                    !sameName(child.PARENT, top.SUB_NAME))
                    continue;
                if (child.E_LONG == top.E_LONG && child.W_LONG == top.W_LONG &&
                    child.S_LAT == top.S_LAT && child.N_LAT == top.N_LAT) {
                    copyName(child.PARENT, kTopLevelParent);
                    promoted = true;
                }
            }
            if (promoted) {
                copyName(top.SUB_NAME, kDroppedName);
                --newGrid->NUM_FILE;
                changed = true;
            }
        }
    }
}
