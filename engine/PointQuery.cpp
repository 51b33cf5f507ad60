/*
 * Finds the sub-grid that serves a point and interpolates its node values there, either to report
 * them or to carry the point through the grid. The constructor turns the header's limits into
 * radians, positive east, and arranges the sub-grids in a tree; a query then descends that tree,
 * takes the offset from the sub-grid's south-west corner, locates the cell and weights its four
 * corner nodes. The forward way adds the shifts once, the inverse repeats the interpolation until
 * the point settles. Queries that need the tree first check the open code, because a failed open
 * leaves neither tree nor node reader behind.
 */
#include "PointQuery.h"

#include "GtgReader.h"
#include "PathNames.h"
#include "ResultCodes.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>

namespace {
// PROJ's own constants, so that every comparison falls on the same side as there.
constexpr double kDegToRad = .017453292519943296;
constexpr double kRelativeTolerance = 1e-5; // of the intervals: extents and node lines
constexpr int kMaxIterations = 10;
constexpr double kTolerance = 1e-12; // radians, the inverse's
constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2;
constexpr double kSecondsToRadians = (kPi / 180.0) / 3600.0;
// Keeps the later cast to int64 defined: 1e15 is well below its limit of about 9.2e18, and a
// larger double could not be converted.
constexpr double kFarAway = 1e15; // intervals

// Wraps a longitude to -pi..pi: 190 degrees becomes 370, then 10, then -170. Values at the limits
// come back untouched, so +180 does not flip to -180.
double adjlon(double lon) {
    if (std::fabs(lon) < kPi + 1e-12)
        return lon;
    lon += kPi;
    lon -= 2 * kPi * std::floor(lon / (2 * kPi));
    return lon - kPi;
}

double toRadians(double degrees) {
    return degrees * kPi / 180.0;
}
double toDegrees(double radians) {
    return radians * 180.0 / kPi;
}

template <typename ExtentT>
bool inExtent(double x, double y, const ExtentT& e, double eps) {
    // Written as a negated test so that a NaN latitude falls outside.
    if (!(y + eps >= e.south && y - eps <= e.north))
        return false;
    // The nodes of a global grid may stop one interval short of closing: from -180 to 179 with an
    // interval of 1 degree, 359 + 1 makes the full turn, and longitude no longer matters.
    if (e.east - e.west + e.resX >= 2 * kPi - 1e-10)
        return true; // the whole world round
    // One turn is enough to meet an extent across the 180 degree line: for 170..190, a point at
    // -175 is tried as 185.
    if (x + eps < e.west)
        x += 2 * kPi;
    else if (x - eps > e.east)
        x -= 2 * kPi;
    return x + eps >= e.west && x - eps <= e.east;
}

// Metres per radian of latitude (meridian) and of longitude (parallel) at phi.
void metresPerRadian(double a, double b, double phi, double& north, double& west) {
    // Both results start as NaN, and axes that describe no ellipsoid leave them so; the negated
    // tests below catch NaN axes too.
    north = west = std::numeric_limits<double>::quiet_NaN();
    if (!(a > 0) || !(b > 0) || !(b <= a))
        return;
    const double e2 = 1.0 - (b * b) / (a * a);
    const double s = std::sin(phi);
    const double w = std::sqrt(1.0 - e2 * s * s);
    // The radius of curvature along the meridian, then the radius of the parallel. On a sphere (a
    // = b) e2 is 0 and w is 1, which leaves a and a * cos(phi).
    north = a * (1.0 - e2) / (w * w * w);
    west = a / w * std::cos(phi);
}
} // namespace

CPointQuery::CPointQuery(const std::string& path) {
    m_code = openGrid(path, extensionOf(path), m_file);
    // Leaves m_nodes null and m_children empty, so children() and shape() may not be used after
    // this.
    if (m_code > 0)
        return;
    const GridFileInfo& grid = m_file.header();
    for (const SubGridInfo& g : m_file.subGrids()) {
        // As PROJ converts the header's seconds; longitudes turn positive east.
        Extent e{};
        e.south = g.S_LAT * kDegToRad / 3600.0;
        e.north = g.N_LAT * kDegToRad / 3600.0;
        e.east = -g.E_LONG * kDegToRad / 3600.0;
        e.west = -g.W_LONG * kDegToRad / 3600.0;
        e.resY = g.LAT_INC * kDegToRad / 3600.0;
        e.resX = g.LONG_INC * kDegToRad / 3600.0;
        m_extents.push_back(e);
    }
    m_nodes = std::make_unique<CNodeReader>(grid);
    for (std::size_t i = 0; i < m_extents.size(); ++i) {
        m_extents[i].width = m_nodes->shape(static_cast<int>(i)).columns;
        m_extents[i].height = m_nodes->shape(static_cast<int>(i)).rows;
    }
    if (m_nodes->openCode() != kSuccess)
        m_code = m_nodes->openCode();
    // One slot more than there are sub-grids, for the top level. The tree builders fill the slots
    // without resizing the outer vector.
    m_children.assign(m_extents.size() + 1, {});
    if (m_nodes->gtg() != nullptr)
        buildGtgTree();
    else
        buildNtv2Tree();
}

void CPointQuery::buildNtv2Tree() {
    std::map<std::string, int> earlier; // by the whole eight-character name; the last one wins
    const std::vector<SubGridInfo>& table = m_file.subGrids();
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Looked up before the entry adds its own name, so a sub-grid cannot become its own child
        // and links lead back to earlier entries, which rules out circles. For A, B under A and C
        // under B, slots 0, 1 and 2 hold 0, 1 and 2.
        const auto found = earlier.find(std::string(table[i].PARENT, kNameSize - 1));
        m_children[found == earlier.end() ? 0 : static_cast<std::size_t>(found->second) + 1]
            .push_back(static_cast<int>(i));
        earlier[std::string(table[i].SUB_NAME, kNameSize - 1)] = static_cast<int>(i);
    }
}

void CPointQuery::buildGtgTree() {
    const auto holds = [this](int outer, int inner) {
        const Extent& o = extent(outer);
        const Extent& n = extent(inner);
        return n.west >= o.west && n.east <= o.east && n.south >= o.south && n.north <= o.north;
    };
    // Down through the first grid at each level whose extent holds it.
    const auto byExtent = [&](int i) {
        // Starts at the top level and stops where no grid of a level holds this one; with none at
        // the top, it becomes top-level itself.
        std::vector<int>* level = &m_children[0];
        for (bool descended = true; descended;) {
            descended = false;
            for (int candidate : *level)
                if (holds(candidate, i)) {
                    level = &m_children[static_cast<std::size_t>(candidate) + 1];
                    descended = true;
                    break;
                }
        }
        level->push_back(i);
    };
    const std::vector<GtgIfdFacts>& facts = m_nodes->gtg()->Facts();
    std::map<std::string, int> named;
    for (std::size_t k = 0; k < m_extents.size(); ++k) {
        const int i = static_cast<int>(k);
        const std::string name = k < facts.size() ? facts[k].gridName : std::string();
        const std::string parent = k < facts.size() ? facts[k].parentName : std::string();
        if (!name.empty())
            named[name] = i;
        if (!parent.empty()) {
            const auto found = named.find(parent);
            // The name was entered just above, so a grid that names itself as parent would find
            // itself here. A parent that is unknown or does not hold the grid falls through to the
            // search by extent.
            if (found != named.end() && found->second != i && holds(found->second, i)) {
                m_children[static_cast<std::size_t>(found->second) + 1].push_back(i);
                continue;
            }
        } else if (!name.empty()) {
            m_children[0].push_back(i);
            continue;
        }
        byExtent(i);
    }
}

CPointQuery::~CPointQuery() = default;

const std::string& CPointQuery::readProblem() const {
    // The result is a reference, so it needs an empty string that outlives the call when there is
    // no node reader.
    static const std::string none;
    return m_nodes ? m_nodes->lastProblem() : none;
}

const std::vector<int>& CPointQuery::children(int subGrid) const {
    return m_children[static_cast<std::size_t>(subGrid + 1)];
}

int CPointQuery::gridAt(double lam, double phi) const {
    int found = -1;
    const std::vector<int>* level = &children(-1);
    for (bool descended = true; descended;) {
        descended = false;
        for (int i : *level) {
            const Extent& e = extent(i);
            // The margin is small: with both intervals at 30 seconds it is 60 * 1e-5 = 0.0006
            // seconds.
            if (inExtent(lam, phi, e, (e.resX + e.resY) * kRelativeTolerance)) {
                found = i;
                level = &children(i);
                descended = true;
                // The first match settles the level: later siblings are not tried, even if none of
                // its children holds the point.
                break;
            }
        }
    }
    return found;
}

int CPointQuery::subGridAt(double latitude, double longitude) const {
    if (m_code > 0)
        return -1;
    return gridAt(adjlon(toRadians(longitude)), toRadians(latitude));
}

CPointQuery::Cell CPointQuery::cellOf(double tLam, double tPhi, int subGrid) const {
    const Extent& e = extent(subGrid);
    Cell c;
    tLam /= e.resX;
    tPhi /= e.resY;
    // Far beyond any sub-grid (or not a number): outside, as PROJ finds it.
    if (!(std::fabs(tLam) < kFarAway) || !(std::fabs(tPhi) < kFarAway))
        return c;
    c.x = static_cast<std::int64_t>(std::floor(tLam));
    c.y = static_cast<std::int64_t>(std::floor(tPhi));
    c.fx = tLam - static_cast<double>(c.x);
    c.fy = tPhi - static_cast<double>(c.y);
    // A point a hair past the last node line is taken onto it.
    const double hair = 10 * kRelativeTolerance;
    // Just west of the first line: -0.00005 floors to -1 with a fraction of 0.99995 and becomes 0;
    // -0.0002 stays outside.
    if (c.x < 0) {
        if (c.x != -1 || !(c.fx > 1 - hair))
            return c;
        c.x = 0;
        // On the last line there is no cell further on, so the point becomes the far edge of the
        // one before: with 5 columns, 4.00005 gives cell 3 and fraction 1.
        c.fx = 0;
    } else if (c.x + 1 >= e.width) {
        if (c.x + 1 != e.width || !(c.fx < hair))
            return c;
        --c.x;
        c.fx = 1;
    }
    if (c.y < 0) {
        if (c.y != -1 || !(c.fy > 1 - hair))
            return c;
        c.y = 0;
        c.fy = 0;
    } else if (c.y + 1 >= e.height) {
        if (c.y + 1 != e.height || !(c.fy < hair))
            return c;
        --c.y;
        c.fy = 1;
    }
    c.inside = true;
    return c;
}

bool CPointQuery::corners(int subGrid, const Cell& cell, float values[4][kNodeValues]) {
    // Nodes (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1); the file counts columns from the
    // east, so x + 1 comes first in a row.
    const std::int64_t width = extent(subGrid).width;
    // With 5 columns, the westernmost cell (x = 0) has its eastern node at index 3 and its western
    // one at 4.
    const std::int64_t east = width - 2 - cell.x;
    // Keeps the copies within the row, also for a sub-grid of a single column, which has no cell.
    if (east < 0 || east + 1 >= width)
        return false;
    for (int k = 0; k < 2; ++k) {
        const float* row = m_nodes->row(subGrid, cell.y + k);
        if (row == nullptr)
            return false;
        // Copied out at once, so that nothing relies on the row pointer after the next row is
        // asked for.
        std::memcpy(values[2 * k + 1], row + east * kNodeValues, sizeof(float) * kNodeValues);
        std::memcpy(values[2 * k], row + (east + 1) * kNodeValues, sizeof(float) * kNodeValues);
    }
    return true;
}

bool CPointQuery::interpolate(double tLam, double tPhi, int subGrid, Radians& shift, bool& read) {
    // Two failures share the result false: read stays true for a point outside and turns false
    // when a row could not be had. shift is left alone in both.
    read = true;
    const Cell c = cellOf(tLam, tPhi, subGrid);
    if (!c.inside)
        return false;
    float v[4][kNodeValues];
    if (!corners(subGrid, c, v)) {
        read = false;
        return false;
    }
    // As PROJ holds them: radians rounded to float, the longitude turned positive east.
    float lat[4], lon[4];
    for (int k = 0; k < 4; ++k) {
        lat[k] = static_cast<float>(v[k][0] * kSecondsToRadians);
        lon[k] = -1 * static_cast<float>(v[k][1] * kSecondsToRadians);
    }
    // The digits stand for x and y. With fx = 0.25 and fy = 0.5 the weights are m00 = 0.375, m10 =
    // 0.125, m01 = 0.375 and m11 = 0.125, which add up to 1.
    double m10 = c.fx;
    double m11 = m10;
    double m01 = 1. - c.fx;
    double m00 = m01;
    m11 *= c.fy;
    m01 *= c.fy;
    const double gy = 1. - c.fy;
    m00 *= gy;
    m10 *= gy;
    shift.lam = m00 * lon[0] + m10 * lon[1] + m01 * lon[2] + m11 * lon[3];
    shift.phi = m00 * lat[0] + m10 * lat[1] + m01 * lat[2] + m11 * lat[3];
    return true;
}

PointStatus CPointQuery::apply(Radians& in, bool inverse) {
    int subGrid = gridAt(in.lam, in.phi);
    if (subGrid < 0)
        return PointStatus::Outside;
    const Extent* e = &extent(subGrid);
    const double epsilon = (e->resX + e->resY) * kRelativeTolerance;
    // Offset of the given point from a sub-grid's south-west corner, moved by a full turn where
    // the two lie on different sides of the 180 degree line. It reads in, which must therefore
    // keep its value until the iteration is over.
    const auto normalised = [&](const Extent& x) {
        Radians tb = in;
        tb.lam -= x.west;
        if (tb.lam + epsilon < 0)
            tb.lam += 2 * kPi;
        else if (tb.lam - epsilon > x.east - x.west)
            tb.lam -= 2 * kPi;
        tb.phi -= x.south;
        return tb;
    };
    Radians tb = normalised(*e);
    Radians t{};
    bool read = true;
    if (!interpolate(tb.lam, tb.phi, subGrid, t, read))
        return read ? PointStatus::Outside : PointStatus::ReadFailed;
    if (!inverse) {
        in.lam += t.lam;
        in.phi += t.phi;
        return PointStatus::Inside;
    }
    // First guess: the shift at the target itself, subtracted. Each later step measures how far
    // forward would carry the guess past the target and takes that off.
    t.lam = tb.lam - t.lam;
    t.phi = tb.phi - t.phi;
    int i = kMaxIterations;
    Radians dif{};
    Radians del{};
    bool lastOutside = false;
    do {
        lastOutside = !interpolate(t.lam, t.phi, subGrid, del, read);
        if (!read)
            return PointStatus::ReadFailed;
        // A step may leave the first sub-grid: go on in the one it landed in.
        if (lastOutside) {
            // Back to absolute coordinates, since offsets from the old corner mean nothing in
            // another sub-grid; the guess and the target are then both measured from the new
            // corner.
            const Radians lp{t.lam + e->west, t.phi + e->south};
            const int next = gridAt(lp.lam, lp.phi);
            if (next < 0 || next == subGrid)
                break; // PROJ keeps the last step's point
            subGrid = next;
            e = &extent(subGrid);
            t.lam = lp.lam - e->west;
            t.phi = lp.phi - e->south;
            tb = normalised(*e);
            // continue jumps to the loop condition, so the difference must look large there or the
            // loop would end without a step in the new sub-grid. The move itself uses up one of
            // the ten steps.
            dif.lam = dif.phi = std::numeric_limits<double>::max();
            continue;
        }
        dif.lam = t.lam + del.lam - tb.lam;
        dif.phi = t.phi + del.phi - tb.phi;
        t.lam -= dif.lam;
        t.phi -= dif.phi;
    } while (--i && (dif.lam * dif.lam + dif.phi * dif.phi > kTolerance * kTolerance));
    // A break leaves i above 0, so a point that left the grid still yields its last guess.
    if (i == 0)
        return PointStatus::NotConverged;
    in.lam = adjlon(t.lam + e->west);
    in.phi = t.phi + e->south;
    return PointStatus::Inside;
}

PointStatus CPointQuery::forward(double& latitude, double& longitude) {
    if (m_code > 0)
        return PointStatus::ReadFailed;
    Radians p{adjlon(toRadians(longitude)), toRadians(latitude)};
    const PointStatus status = apply(p, false);
    // The caller's coordinates are overwritten on success alone. The shifted longitude is not
    // wrapped again, so a point near 180 may come out slightly beyond it.
    if (status == PointStatus::Inside) {
        latitude = toDegrees(p.phi);
        longitude = toDegrees(p.lam);
    }
    return status;
}

PointStatus CPointQuery::inverse(double& latitude, double& longitude) {
    if (m_code > 0)
        return PointStatus::ReadFailed;
    // The longitude goes in unwrapped: the extent test and the offset each correct it by one turn
    // at most. The result is wrapped.
    Radians p{toRadians(longitude), toRadians(latitude)};
    const PointStatus status = apply(p, true);
    if (status == PointStatus::Inside) {
        latitude = toDegrees(p.phi);
        longitude = toDegrees(adjlon(p.lam));
    }
    return status;
}

PointStatus CPointQuery::shiftAt(double latitude, double longitude, PointShift& out) {
    // Cleared first, so a failed query leaves the defaults, with subGrid at -1.
    out = PointShift{};
    if (m_code > 0)
        return PointStatus::ReadFailed;
    const Radians in{adjlon(toRadians(longitude)), toRadians(latitude)};
    const int subGrid = gridAt(in.lam, in.phi);
    if (subGrid < 0)
        return PointStatus::Outside;
    const Extent& e = extent(subGrid);
    const double epsilon = (e.resX + e.resY) * kRelativeTolerance;
    double tLam = in.lam - e.west;
    if (tLam + epsilon < 0)
        tLam += 2 * kPi;
    else if (tLam - epsilon > e.east - e.west)
        tLam -= 2 * kPi;
    const Cell c = cellOf(tLam, in.phi - e.south, subGrid);
    if (!c.inside)
        return PointStatus::Outside;
    float v[4][kNodeValues];
    if (!corners(subGrid, c, v))
        return PointStatus::ReadFailed;
    // In the order corners() fills the nodes: south-west, south-east, north-west, north-east. The
    // sums stay in double and in the file's seconds, without the float rounding that interpolate()
    // applies.
    const double w[4] = {(1 - c.fx) * (1 - c.fy), c.fx * (1 - c.fy), (1 - c.fx) * c.fy,
                         c.fx * c.fy};
    double values[kNodeValues] = {};
    for (int n = 0; n < kNodeValues; ++n)
        for (int k = 0; k < 4; ++k)
            values[n] += w[k] * static_cast<double>(v[k][n]);
    out.subGrid = subGrid;
    out.row = c.y;
    // For 5 columns and x = 0 this is 3. The fraction is turned round as well, since it runs
    // westward from that node.
    out.column = e.width - 2 - c.x; // the cell's eastern node, counted from the east
    out.rowFraction = c.fy;
    out.columnFraction = 1 - c.fx;
    out.latShift = values[0];
    out.longShift = values[1];
    out.latAccuracy = values[2];
    out.longAccuracy = values[3];
    double north = 0, west = 0;
    // The latitude is held within the poles, because the margin of the extent test can admit a
    // point slightly past one, where the cosine turns negative.
    metresPerRadian(grid().MAJOR_F, grid().MINOR_F, std::fmax(-kHalfPi, std::fmin(kHalfPi, in.phi)),
                    north, west);
    // Seconds to radians to metres: at the equator, with a major axis of 6378137, one second of
    // longitude is about 30.92 metres. Unusable axes give NaN here, yet the status is still
    // Inside.
    out.latShiftMetres = values[0] * kSecondsToRadians * north;
    out.longShiftMetres = values[1] * kSecondsToRadians * west;
    out.latAccuracyMetres = values[2] * kSecondsToRadians * north;
    out.longAccuracyMetres = values[3] * kSecondsToRadians * west;
    return PointStatus::Inside;
}
