/*
 * Compares two grids whose headers are already read, and hands out their difference node by node.
 * Sub-grids are paired first; for each pair, A's rows and A's columns are mapped to B's indices
 * separately, and a common node is a crossing of a mapped row with a mapped column. compareGrids
 * walks those crossings, gathers statistics and header differences into one result and stops at
 * the first failed read. CDifferenceField instead gives B - A one row at a time and builds a
 * sub-grid's mapping when it is first asked for. Both take the same pairing and place tolerance,
 * so they look at the same nodes. Longitudes grow towards the west, which makes E_LONG the low end
 * of its axis.
 */
#include "GridCompare.h"

#include "GridGeometry.h"
#include "GtgWriter.h"
#include "HeaderText.h"
#include "ResultCodes.h"
#include "SignedDegrees.h"
#include "TextCompare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {
// Two header angles (seconds) count as one place within this: six decimals of an ASCII header
// in the grid's unit, read back.
double placeTolerance(const GridFileInfo& a, const GridFileInfo& b) {
    // The coarser unit of the two headers decides, and a unit finer than one second counts as one
    // second.
    const double unit = std::fmax(secondsPerAngleUnit(a.GS_TYPE), secondsPerAngleUnit(b.GS_TYPE));
    return std::fmax(1e-5, 2 * kSixDecimals * std::fmax(unit, 1.0));
}

// 17 significant digits tell any two different doubles apart, so a reported difference never shows
// the same number twice. The longest such text has 24 characters and fits the buffer.
std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

void text(std::vector<FieldDifference>& out, const char* field, const char* a, const char* b) {
    if (!sameName(a, b))
        out.push_back({field, headerFieldText(a), headerFieldText(b)});
}

void value(std::vector<FieldDifference>& out, const char* field, double a, double b,
           double tolerance = 0.0) {
    // Written as a negated <= so that a NaN on either side is reported: every comparison with NaN
    // is false. The default tolerance of 0 asks for equal values.
    if (!(std::fabs(a - b) <= tolerance))
        out.push_back({field, number(a), number(b)});
}

bool isAscii(const GridFileInfo& g) {
    return sameTextIgnoringCase(g.szFileType, "asc");
}

std::string encodingName(const GridFileInfo& g) {
    // Whatever is neither ASCII nor GeoTIFF counts as binary, an unknown type included.
    return isAscii(g) ? "ascii" : isGtgType(g.szFileType) ? "geotiff" : "binary";
}

std::vector<FieldDifference> headerDifferences(const GridFileInfo& a, const GridFileInfo& b) {
    std::vector<FieldDifference> out;
    // Byte order is looked at only when both grids are binary. An ASCII grid against a big-endian
    // one gives the single entry "encoding".
    if (encodingName(a) != encodingName(b))
        out.push_back({"encoding", encodingName(a), encodingName(b)});
    else if (encodingName(a) == "binary" && a.byteOrder != b.byteOrder)
        out.push_back({"byteOrder", a.byteOrder == ByteOrder::Big ? "big" : "little",
                       b.byteOrder == ByteOrder::Big ? "big" : "little"});
    if (a.NUM_FILE != b.NUM_FILE)
        out.push_back({"NUM_FILE", std::to_string(a.NUM_FILE), std::to_string(b.NUM_FILE)});
    text(out, "GS_TYPE", a.GS_TYPE, b.GS_TYPE);
    text(out, "VERSION", a.VERSION, b.VERSION);
    text(out, "SYSTEM_F", a.SYSTEM_F, b.SYSTEM_F);
    text(out, "SYSTEM_T", a.SYSTEM_T, b.SYSTEM_T);
    // ASCII headers carry the axes with three decimals.
    value(out, "MAJOR_F", a.MAJOR_F, b.MAJOR_F, 5e-4);
    // 5e-4 is half a step of the third decimal, the most that rounding to three decimals moves a
    // value: 6356752.3142 written as 6356752.314 is off by 0.0002 and passes.
    value(out, "MINOR_F", a.MINOR_F, b.MINOR_F, 5e-4);
    value(out, "MAJOR_T", a.MAJOR_T, b.MAJOR_T, 5e-4);
    value(out, "MINOR_T", a.MINOR_T, b.MINOR_T, 5e-4);
    return out;
}

// SUB_NAME is left out here; compareGrids puts it in front when the names of a pair differ.
// GS_COUNT has to match exactly, the limits and intervals only within the place tolerance.
std::vector<FieldDifference> subGridDifferences(const SubGridInfo& a, const SubGridInfo& b,
                                                double tolerance) {
    std::vector<FieldDifference> out;
    text(out, "PARENT", a.PARENT, b.PARENT);
    text(out, "CREATED", a.CREATED, b.CREATED);
    text(out, "UPDATED", a.UPDATED, b.UPDATED);
    value(out, "S_LAT", a.S_LAT, b.S_LAT, tolerance);
    value(out, "N_LAT", a.N_LAT, b.N_LAT, tolerance);
    value(out, "E_LONG", a.E_LONG, b.E_LONG, tolerance);
    value(out, "W_LONG", a.W_LONG, b.W_LONG, tolerance);
    value(out, "LAT_INC", a.LAT_INC, b.LAT_INC, tolerance);
    value(out, "LONG_INC", a.LONG_INC, b.LONG_INC, tolerance);
    if (a.GS_COUNT != b.GS_COUNT)
        out.push_back({"GS_COUNT", std::to_string(a.GS_COUNT), std::to_string(b.GS_COUNT)});
    return out;
}

bool overlaps(const SubGridInfo& a, const SubGridInfo& b) {
    // The comparisons are strict, so two sub-grids that merely share an edge do not overlap.
    return a.S_LAT < b.N_LAT && b.S_LAT < a.N_LAT && a.E_LONG < b.W_LONG && b.E_LONG < a.W_LONG;
}

// Node k of a lattice from start by interval that stands at place within tolerance, or -1.
std::int64_t latticeIndex(double place, double start, double interval, std::int64_t count,
                          double tolerance) {
    // Takes the nearest node first and then checks how far off it is. With start 0 and interval
    // 300, place 600 gives k = 2 and stands on it, while 450 gives 1.5, rounds to 2, lands on 600
    // and is refused for being 150 off.
    const double k = std::round((place - start) / interval);
    // Tested as a double before the cast, because casting NaN, infinity or a value too large for
    // the integer is undefined. An interval of 0 yields NaN or infinity and so ends here with -1.
    if (!(k >= 0 && k < static_cast<double>(count)))
        return -1;
    return std::fabs(start + k * interval - place) <= tolerance ? static_cast<std::int64_t>(k) : -1;
}

// For each of A's rows and columns (along one axis) the index of B's node at its place, or -1.
std::vector<std::int64_t> onLattice(double startA, double intervalA, std::int64_t countA,
                                    double startB, double intervalB, std::int64_t countB,
                                    double tolerance) {
    // A negative count gives an empty list; cast to size_t unclamped it would ask for a huge one.
    // Each place below is start plus k intervals, not a running sum, so rounding errors do not
    // pile up along the axis.
    std::vector<std::int64_t> out(static_cast<std::size_t>(std::max<std::int64_t>(0, countA)));
    for (std::int64_t k = 0; k < countA; ++k)
        out[static_cast<std::size_t>(k)] = latticeIndex(startA + static_cast<double>(k) * intervalA,
                                                        startB, intervalB, countB, tolerance);
    return out;
}

// Counts A's nodes inside B's extent (with the tolerance) along one axis.
std::int64_t inside(double start, double interval, std::int64_t count, double low, double high,
                    double tolerance) {
    std::int64_t n = 0;
    for (std::int64_t k = 0; k < count; ++k) {
        const double place = start + static_cast<double>(k) * interval;
        n += place >= low - tolerance && place <= high + tolerance ? 1 : 0;
    }
    return n;
}

// Compares the pair's common nodes; false on a read failure (out.code set).
bool comparePair(CNodeReader& readA, CNodeReader& readB, const GridFileInfo& a,
                 const GridFileInfo& b, double tolerance, double place, SubGridComparison& pair,
                 GridComparison& out) {
    // Both indices must be valid here: compareGrids calls this only for sub-grids that have a
    // partner.
    const SubGridInfo& ga = a.pSubGrids[pair.a];
    const SubGridInfo& gb = b.pSubGrids[pair.b];
    const SubGridShape sa = readA.shape(pair.a), sb = readB.shape(pair.b);
    // A's rows and columns that stand on B's lattice, with B's index beside.
    std::vector<std::pair<std::int64_t, std::int64_t>> rows, columns;
    // Drops the rows or columns B lacks and keeps A's order, so nodes are visited from the south
    // and from the east.
    const auto kept = [](const std::vector<std::int64_t>& inB,
                         std::vector<std::pair<std::int64_t, std::int64_t>>& into) {
        for (std::size_t k = 0; k < inB.size(); ++k)
            if (inB[k] >= 0)
                into.emplace_back(static_cast<std::int64_t>(k), inB[k]);
    };
    kept(onLattice(ga.S_LAT, ga.LAT_INC, sa.rows, gb.S_LAT, gb.LAT_INC, sb.rows, place), rows);
    kept(onLattice(ga.E_LONG, ga.LONG_INC, sa.columns, gb.E_LONG, gb.LONG_INC, sb.columns, place),
         columns);
    pair.common = static_cast<std::int64_t>(rows.size() * columns.size());
    // The extent is a rectangle, so the nodes inside it are the rows inside times the columns
    // inside, with no need to visit each node.
    const std::int64_t insideA =
        inside(ga.S_LAT, ga.LAT_INC, sa.rows, gb.S_LAT, gb.N_LAT, place) *
        inside(ga.E_LONG, ga.LONG_INC, sa.columns, gb.E_LONG, gb.W_LONG, place);
    const std::int64_t insideB =
        inside(gb.S_LAT, gb.LAT_INC, sb.rows, ga.S_LAT, ga.N_LAT, place) *
        inside(gb.E_LONG, gb.LONG_INC, sb.columns, ga.E_LONG, ga.W_LONG, place);
    pair.onlyInA = sa.rows * sa.columns - insideA;
    pair.onlyInB = sb.rows * sb.columns - insideB;
    // Every node of A falls into one of three counts. With A's rows at 0, 300, 600, 900 and
    // columns at 0, 300, 600, and B's nodes at 0 and 600 on both axes, A has 12 nodes: 9 inside B,
    // 4 of them common, so 5 off the lattice and 3 only in A. B's nodes that lie between A's are
    // not counted anywhere.
    pair.offLattice = insideA - pair.common;

    std::vector<float> rowA;
    for (const auto& [ra, rb] : rows) {
        const float* pa = readA.row(pair.a, ra);
        // A failed read ends the pair at once. What was found so far stays in pair.values, but
        // out.beyondTolerance is raised only after the last row and so leaves this pair out.
        if (pa == nullptr) {
            out.code = readA.lastError();
            out.problem = "A: " + readA.lastProblem();
            return false;
        }
        rowA.assign(pa, pa + sa.columns * kNodeValues);
        const float* pb = readB.row(pair.b, rb);
        if (pb == nullptr) {
            out.code = readB.lastError();
            out.problem = "B: " + readB.lastProblem();
            return false;
        }
        for (const auto& [ca, cb] : columns) {
            for (int v = 0; v < kNodeValues; ++v) {
                // Widened to double before subtracting, so the difference is not rounded to float.
                // A row holds kNodeValues floats for each column, one node after the other.
                const double x = rowA[static_cast<std::size_t>(ca * kNodeValues + v)];
                const double y = pb[cb * kNodeValues + v];
                if (std::isnan(x) && std::isnan(y))
                    continue; // the same "no value" in both
                const double d = y - x;
                ValueDifference& vd = pair.values[v];
                // A number in one and no number in the other is the largest difference there is.
                const double size = std::isnan(d) ? HUGE_VAL : std::fabs(d);
                // A NaN or infinite difference stays out of the sums, since a single one would
                // spoil them for good. It still counts in beyondTolerance and largest.
                if (std::isfinite(d)) {
                    vd.sum += d;
                    vd.sumOfSquares += d * d;
                }
                // Strictly greater: a difference equal to the tolerance agrees, and with tolerance
                // 0 any non-zero difference counts.
                if (size > tolerance)
                    ++vd.beyondTolerance;
                // Equal sizes keep the first node met, and row stays -1 when all differences are
                // 0.
                if (size > vd.largest) {
                    vd.largest = size;
                    vd.row = ra;
                    vd.column = ca;
                    vd.latitude =
                        signedLatitudeDegrees(ga.S_LAT + static_cast<double>(ra) * ga.LAT_INC);
                    vd.longitude =
                        signedLongitudeDegrees(ga.E_LONG + static_cast<double>(ca) * ga.LONG_INC);
                    vd.valueA = x;
                    vd.valueB = y;
                }
            }
        }
    }
    for (const ValueDifference& vd : pair.values)
        out.beyondTolerance += vd.beyondTolerance;
    return true;
}
} // namespace

std::vector<int> pairedSubGrids(const GridFileInfo& a, const GridFileInfo& b) {
    // A missing table counts as no sub-grids, whatever NUM_FILE says.
    const int countA = a.pSubGrids != nullptr ? a.NUM_FILE : 0;
    const int countB = b.pSubGrids != nullptr ? b.NUM_FILE : 0;
    // Marks the sub-grids of B already taken, so that none is given to two of A's. Repeated names
    // are therefore paired off in table order.
    std::vector<int> partnerOfB(static_cast<std::size_t>(countB), -1);
    std::vector<int> partnerOfA(static_cast<std::size_t>(countA), -1);
    // Names are settled for all of A before any overlap is tried. With X and Y in A and only Y in
    // B, all over the same ground, a single pass would give B's Y to X; this way Y gets Y and X
    // stays at -1.
    for (int i = 0; i < countA; ++i)
        for (int j = 0; j < countB; ++j)
            if (partnerOfB[static_cast<std::size_t>(j)] < 0 &&
                sameName(a.pSubGrids[i].SUB_NAME, b.pSubGrids[j].SUB_NAME)) {
                partnerOfA[static_cast<std::size_t>(i)] = j;
                partnerOfB[static_cast<std::size_t>(j)] = i;
                break;
            }
    // A renamed sub-grid: the first unpaired one of B over the same ground.
    for (int i = 0; i < countA; ++i) {
        if (partnerOfA[static_cast<std::size_t>(i)] >= 0)
            continue;
        for (int j = 0; j < countB; ++j)
            if (partnerOfB[static_cast<std::size_t>(j)] < 0 &&
                overlaps(a.pSubGrids[i], b.pSubGrids[j])) {
                partnerOfA[static_cast<std::size_t>(i)] = j;
                partnerOfB[static_cast<std::size_t>(j)] = i;
                break;
            }
    }
    return partnerOfA;
}

GridComparison compareGrids(const GridFileInfo& a, const GridFileInfo& b, double toleranceSeconds) {
    GridComparison out;
    out.header = headerDifferences(a, b);
    const double place = placeTolerance(a, b);
    const int countA = a.pSubGrids != nullptr ? a.NUM_FILE : 0;
    const int countB = b.pSubGrids != nullptr ? b.NUM_FILE : 0;
    const std::vector<int> partnerOfA = pairedSubGrids(a, b);
    // The pairing turned round, needed at the end to find the sub-grids of B that nobody took.
    std::vector<int> partnerOfB(static_cast<std::size_t>(countB), -1);
    for (int i = 0; i < countA; ++i)
        if (partnerOfA[static_cast<std::size_t>(i)] >= 0)
            partnerOfB[static_cast<std::size_t>(partnerOfA[static_cast<std::size_t>(i)])] = i;
    CNodeReader readA(a), readB(b);
    // The header differences are already in the result at this point, while subGrids is still
    // empty. When both grids fail to open, A's code is the one reported.
    if (readA.openCode() != 0 || readB.openCode() != 0) {
        out.code = readA.openCode() != 0 ? readA.openCode() : readB.openCode();
        out.problem = readA.openCode() != 0 ? "A cannot be opened" : "B cannot be opened";
        return out;
    }
    for (int i = 0; i < countA; ++i) {
        SubGridComparison pair;
        pair.a = i;
        pair.b = partnerOfA[static_cast<std::size_t>(i)];
        if (pair.b < 0) {
            pair.onlyInA = readA.shape(i).rows * readA.shape(i).columns;
        } else {
            pair.fields = subGridDifferences(a.pSubGrids[i], b.pSubGrids[pair.b], place);
            // Only pairs made by overlap get here with different names.
            if (!sameName(a.pSubGrids[i].SUB_NAME, b.pSubGrids[pair.b].SUB_NAME))
                pair.fields.insert(pair.fields.begin(),
                                   {"SUB_NAME", headerFieldText(a.pSubGrids[i].SUB_NAME),
                                    headerFieldText(b.pSubGrids[pair.b].SUB_NAME)});
            // The pair that failed is still added, with what it had gathered; later sub-grids of A
            // and B's own are then absent from the result.
            if (!comparePair(readA, readB, a, b, toleranceSeconds, place, pair, out)) {
                out.subGrids.push_back(pair);
                return out;
            }
        }
        out.subGrids.push_back(pair);
    }
    for (int j = 0; j < countB; ++j) {
        if (partnerOfB[static_cast<std::size_t>(j)] >= 0)
            continue;
        SubGridComparison only;
        only.b = j;
        only.onlyInB = readB.shape(j).rows * readB.shape(j).columns;
        out.subGrids.push_back(only);
    }
    return out;
}

// Holds references to a and b, so both must outlive this object. A failed open is only recorded
// here; row() then answers each request with that code.
CDifferenceField::CDifferenceField(const GridFileInfo& a, const GridFileInfo& b)
    : m_gridA(a), m_gridB(b), m_a(a), m_b(b), m_partner(pairedSubGrids(a, b)),
      m_place(placeTolerance(a, b)) {
    // Sized once and never again, so the references lattice() returns stay valid.
    m_lattices.resize(m_partner.size());
    if (m_a.openCode() != 0 || m_b.openCode() != 0) {
        m_openCode = m_a.openCode() != 0 ? m_a.openCode() : m_b.openCode();
        m_problem = m_a.openCode() != 0 ? "A cannot be opened" : "B cannot be opened";
    }
}

const CDifferenceField::Lattice& CDifferenceField::lattice(int subGrid) {
    // No range check here: row() has checked subGrid before it calls.
    Lattice& l = m_lattices[static_cast<std::size_t>(subGrid)];
    if (l.made)
        return l;
    l.made = true;
    const int partner = m_partner[static_cast<std::size_t>(subGrid)];
    const SubGridShape sa = m_a.shape(subGrid);
    // Without a partner every index is -1, which makes row() return nothing but NaN and keeps -1
    // from being used as an index into B's table.
    if (partner < 0) {
        l.rowInB.assign(static_cast<std::size_t>(sa.rows), -1);
        l.columnInB.assign(static_cast<std::size_t>(sa.columns), -1);
        return l;
    }
    const SubGridInfo& ga = m_gridA.pSubGrids[subGrid];
    const SubGridInfo& gb = m_gridB.pSubGrids[partner];
    const SubGridShape sb = m_b.shape(partner);
    l.rowInB = onLattice(ga.S_LAT, ga.LAT_INC, sa.rows, gb.S_LAT, gb.LAT_INC, sb.rows, m_place);
    l.columnInB =
        onLattice(ga.E_LONG, ga.LONG_INC, sa.columns, gb.E_LONG, gb.LONG_INC, sb.columns, m_place);
    return l;
}

// The pointer returned leads into m_row and holds until the next call overwrites it. A successful
// call does not reset m_error, so lastError() means something only after nullptr.
const float* CDifferenceField::row(int subGrid, std::int64_t row) {
    if (m_openCode != 0) {
        m_error = m_openCode;
        return nullptr;
    }
    // The order matters: shape() is asked only once subGrid is known to be in range.
    if (subGrid < 0 || static_cast<std::size_t>(subGrid) >= m_partner.size() || row < 0 ||
        row >= m_a.shape(subGrid).rows) {
        m_error = kBinaryShiftReadFailed;
        m_problem = "A: no such row";
        return nullptr;
    }
    const Lattice& l = lattice(subGrid);
    const auto columns = static_cast<std::size_t>(m_a.shape(subGrid).columns);
    // Starting from NaN means that columns B lacks can simply be skipped below.
    m_row.assign(columns * kNodeValues, std::numeric_limits<float>::quiet_NaN());
    const std::int64_t rb = l.rowInB[static_cast<std::size_t>(row)];
    // B has no such row, so the answer is complete without reading either file.
    if (rb < 0)
        return m_row.data();
    const float* pa = m_a.row(subGrid, row);
    if (pa == nullptr) {
        m_error = m_a.lastError();
        m_problem = "A: " + m_a.lastProblem();
        return nullptr;
    }
    const float* pb = m_b.row(m_partner[static_cast<std::size_t>(subGrid)], rb);
    if (pb == nullptr) {
        m_error = m_b.lastError();
        m_problem = "B: " + m_b.lastProblem();
        return nullptr;
    }
    // Subtracts in float, where comparePair uses double, so the last digits may differ. A NaN in
    // either grid gives NaN here, while comparePair counts a NaN on one side alone as a
    // difference.
    for (std::size_t c = 0; c < columns; ++c) {
        const std::int64_t cb = l.columnInB[c];
        if (cb < 0)
            continue;
        for (int v = 0; v < kNodeValues; ++v)
            m_row[c * kNodeValues + static_cast<std::size_t>(v)] =
                pb[static_cast<std::size_t>(cb) * kNodeValues + static_cast<std::size_t>(v)] -
                pa[c * kNodeValues + static_cast<std::size_t>(v)];
    }
    return m_row.data();
}
