#include "GridCompare.h"

#include "GridGeometry.h"
#include "HeaderText.h"
#include "SignedDegrees.h"
#include "TextCompare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {
// Two header angles (seconds) count as one place within this: six decimals of an ASCII header
// in the grid's unit, read back.
double placeTolerance(const GridFileInfo& a, const GridFileInfo& b) {
    const double unit = std::fmax(secondsPerAngleUnit(a.GS_TYPE), secondsPerAngleUnit(b.GS_TYPE));
    return std::fmax(1e-5, 2 * kSixDecimals * std::fmax(unit, 1.0));
}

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
    if (!(std::fabs(a - b) <= tolerance))
        out.push_back({field, number(a), number(b)});
}

bool isAscii(const GridFileInfo& g) {
    return sameTextIgnoringCase(g.szFileType, "asc");
}

std::vector<FieldDifference> headerDifferences(const GridFileInfo& a, const GridFileInfo& b) {
    std::vector<FieldDifference> out;
    const auto encoding = [](const GridFileInfo& g) {
        return std::string(isAscii(g) ? "ascii" : "binary");
    };
    if (encoding(a) != encoding(b))
        out.push_back({"encoding", encoding(a), encoding(b)});
    else if (!isAscii(a) && a.byteOrder != b.byteOrder)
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
    value(out, "MINOR_F", a.MINOR_F, b.MINOR_F, 5e-4);
    value(out, "MAJOR_T", a.MAJOR_T, b.MAJOR_T, 5e-4);
    value(out, "MINOR_T", a.MINOR_T, b.MINOR_T, 5e-4);
    return out;
}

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
    return a.S_LAT < b.N_LAT && b.S_LAT < a.N_LAT && a.E_LONG < b.W_LONG && b.E_LONG < a.W_LONG;
}

// Node k of a lattice from start by interval that stands at place within tolerance, or -1.
std::int64_t latticeIndex(double place, double start, double interval, std::int64_t count,
                          double tolerance) {
    const double k = std::round((place - start) / interval);
    if (!(k >= 0 && k < static_cast<double>(count)))
        return -1;
    return std::fabs(start + k * interval - place) <= tolerance ? static_cast<std::int64_t>(k) : -1;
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
    const SubGridInfo& ga = a.pSubGrids[pair.a];
    const SubGridInfo& gb = b.pSubGrids[pair.b];
    const SubGridShape sa = readA.shape(pair.a), sb = readB.shape(pair.b);
    // A's rows and columns that stand on B's lattice, with B's index beside.
    std::vector<std::pair<std::int64_t, std::int64_t>> rows, columns;
    for (std::int64_t r = 0; r < sa.rows; ++r) {
        const std::int64_t k = latticeIndex(ga.S_LAT + static_cast<double>(r) * ga.LAT_INC,
                                            gb.S_LAT, gb.LAT_INC, sb.rows, place);
        if (k >= 0)
            rows.emplace_back(r, k);
    }
    for (std::int64_t c = 0; c < sa.columns; ++c) {
        const std::int64_t k = latticeIndex(ga.E_LONG + static_cast<double>(c) * ga.LONG_INC,
                                            gb.E_LONG, gb.LONG_INC, sb.columns, place);
        if (k >= 0)
            columns.emplace_back(c, k);
    }
    pair.common = static_cast<std::int64_t>(rows.size() * columns.size());
    const std::int64_t insideA =
        inside(ga.S_LAT, ga.LAT_INC, sa.rows, gb.S_LAT, gb.N_LAT, place) *
        inside(ga.E_LONG, ga.LONG_INC, sa.columns, gb.E_LONG, gb.W_LONG, place);
    const std::int64_t insideB =
        inside(gb.S_LAT, gb.LAT_INC, sb.rows, ga.S_LAT, ga.N_LAT, place) *
        inside(gb.E_LONG, gb.LONG_INC, sb.columns, ga.E_LONG, ga.W_LONG, place);
    pair.onlyInA = sa.rows * sa.columns - insideA;
    pair.onlyInB = sb.rows * sb.columns - insideB;
    pair.offLattice = insideA - pair.common;

    std::vector<float> rowA;
    for (const auto& [ra, rb] : rows) {
        const float* pa = readA.row(pair.a, ra);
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
                const double x = rowA[static_cast<std::size_t>(ca * kNodeValues + v)];
                const double y = pb[cb * kNodeValues + v];
                if (std::isnan(x) && std::isnan(y))
                    continue; // the same "no value" in both
                const double d = y - x;
                ValueDifference& vd = pair.values[v];
                // A number in one and no number in the other is the largest difference there is.
                const double size = std::isnan(d) ? HUGE_VAL : std::fabs(d);
                if (std::isfinite(d)) {
                    vd.sum += d;
                    vd.sumOfSquares += d * d;
                }
                if (size > tolerance)
                    ++vd.beyondTolerance;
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

GridComparison compareGrids(const GridFileInfo& a, const GridFileInfo& b, double toleranceSeconds) {
    GridComparison out;
    out.header = headerDifferences(a, b);
    const double place = placeTolerance(a, b);
    const int countA = a.pSubGrids != nullptr ? a.NUM_FILE : 0;
    const int countB = b.pSubGrids != nullptr ? b.NUM_FILE : 0;
    std::vector<int> partnerOfB(static_cast<std::size_t>(countB), -1);
    std::vector<int> partnerOfA(static_cast<std::size_t>(countA), -1);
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
    CNodeReader readA(a), readB(b);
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
            if (!sameName(a.pSubGrids[i].SUB_NAME, b.pSubGrids[pair.b].SUB_NAME))
                pair.fields.insert(pair.fields.begin(),
                                   {"SUB_NAME", headerFieldText(a.pSubGrids[i].SUB_NAME),
                                    headerFieldText(b.pSubGrids[pair.b].SUB_NAME)});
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
