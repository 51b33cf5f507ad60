/*
 * Folds each sub-grid's nodes, read through one CNodeReader, into a fresh SubGridStats that
 * reaches the callback only once complete. Metre factors depend on latitude alone, so they are
 * computed once per row. A failed read returns at once: sub-grids before it have already been
 * reported.
 */
#include "GridStats.h"

#include "ResultCodes.h"

#include <cmath>
#include <limits>

namespace {
constexpr double kSecondsToRadians = 3.14159265358979323846 / 180.0 / 3600.0;
} // namespace

void ValueRange::add(double v) {
    if (!std::isfinite(v))
        return;
    // The first value replaces the initial zeros; otherwise values 5 to 9 would give minimum 0.
    if (count == 0 || v < minimum)
        minimum = v;
    if (count == 0 || v > maximum)
        maximum = v;
    sum += v;
    ++count;
}

void metresPerSecond(double a, double b, double latitudeSeconds, double& north, double& west) {
    north = west = std::numeric_limits<double>::quiet_NaN();
    // The negated tests also catch NaN axes; the NaN results then make add() skip every magnitude.
    if (!(a > 0) || !(b > 0) || !(b <= a))
        return;
    const double e2 = 1.0 - (b * b) / (a * a);
    const double phi = latitudeSeconds * kSecondsToRadians;
    const double s = std::sin(phi);
    const double w = std::sqrt(1.0 - e2 * s * s);
    north = a * (1.0 - e2) / (w * w * w) * kSecondsToRadians;
    // Radius of the parallel times one second in radians: about 30.9 m at the equator for a =
    // 6378137.
    west = a / w * std::cos(phi) * kSecondsToRadians;
}

int gridStats(const GridFileInfo& grid, const std::function<void(const SubGridStats&)>& each,
              std::string& problem) {
    CNodeReader reader(grid, std::size_t{4} << 20);
    if (reader.openCode() != kSuccess) {
        problem = "the grid cannot be opened";
        return reader.openCode();
    }
    for (int i = 0; grid.pSubGrids != nullptr && i < grid.NUM_FILE; ++i) {
        const SubGridInfo& g = grid.pSubGrids[i];
        const SubGridShape shape = reader.shape(i);
        SubGridStats stats;
        stats.subGrid = i;
        for (std::int64_t r = 0; r < shape.rows; ++r) {
            const float* row = reader.row(i, r);
            if (row == nullptr) {
                problem = reader.lastProblem();
                return reader.lastError();
            }
            double north = 0, west = 0;
            metresPerSecond(grid.MAJOR_F, grid.MINOR_F, g.S_LAT + static_cast<double>(r) * g.LAT_INC,
                            north, west);
            for (std::int64_t c = 0; c < shape.columns; ++c) {
                const float* v = row + c * kNodeValues;
                for (int k = 0; k < kNodeValues; ++k) {
                    if (!std::isfinite(v[k]))
                        ++stats.notFinite;
                    stats.values[k].add(v[k]);
                }
                // One non-finite shift makes the product non-finite, so the node drops out here
                // while its finite values still count above.
                stats.magnitudeMetres.add(std::hypot(v[0] * north, v[1] * west));
            }
        }
        each(stats);
    }
    return kSuccess;
}
