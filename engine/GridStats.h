// Per sub-grid ranges of a grid's values, read row by row (never the whole grid): minimum,
// maximum and mean of the four values in seconds and of the shift's size in metres on the
// grid's source ellipsoid.
#pragma once

#include "GridFileInfo.h"
#include "NodeReader.h"

#include <cstdint>
#include <functional>
#include <string>

struct ValueRange {
    double minimum = 0.0, maximum = 0.0, sum = 0.0;
    std::int64_t count = 0; // finite values seen
    double mean() const { return count > 0 ? sum / static_cast<double>(count) : 0.0; }
    void add(double v);
};

struct SubGridStats {
    int subGrid = -1;
    ValueRange values[kNodeValues]; // latitude shift, longitude shift, their accuracies
    ValueRange magnitudeMetres;     // hypot of the two shifts in metres at each node
    std::int64_t notFinite = 0;     // values that are no number
};

// Calls each once per sub-grid, in file order. 0, or the code of a failed read (7, 8) with
// the place in problem.
int gridStats(const GridFileInfo& grid, const std::function<void(const SubGridStats&)>& each,
              std::string& problem);

// Metres per second of arc along the meridian and along the parallel at a latitude (seconds,
// positive north) on the ellipsoid of axes a and b; NaN for axes that are no ellipsoid.
void metresPerSecond(double a, double b, double latitudeSeconds, double& north, double& west);
