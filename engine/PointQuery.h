// What a grid gives at a point: the sub-grid that serves it, the four values interpolated
// from the cell's nodes, and coordinates carried through the grid forward and back.
//
// The sub-grid and the arithmetic are PROJ's (hgridshift on an NTv2 grid), so that a point
// gets here what `cct +proj=hgridshift` gives it:
//   - the tree: a sub-grid whose PARENT names a sub-grid earlier in the file is that one's
//     child, any other is top-level; siblings keep the file's order. A GeoTIFF grid's tree is
//     PROJ's for such files: parent_grid_name naming an earlier IFD whose extent holds the
//     child, a named IFD without a parent at the top, else the first grid whose extent holds it;
//   - the sub-grid of a point: the first top-level one whose extent, widened by 1e-5 of its two
//     intervals, holds it, then down through the first such child at each level, so the finest
//     wins and a point on an edge two siblings share goes to the one earlier in the file;
//   - bilinear weights from the point's place in the cell, a point up to 1e-4 of an interval
//     past the last node line taken onto it; the shifts in radians rounded to float as PROJ
//     holds them; the inverse iterates (at most 10 steps, to 1e-12 radians), moving into the
//     sub-grid a step lands in.
// Angles in and out are decimal degrees, latitude positive north and longitude positive east.
#pragma once

#include "GridFile.h"
#include "GridFileInfo.h"
#include "NodeReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class PointStatus {
    Inside,       // shifted
    Outside,      // no sub-grid serves the point
    NotConverged, // the inverse did not settle (PROJ refuses such a point too)
    ReadFailed,   // the grid's records could not be read: see CPointQuery::readError()
};

// The values at a point, in seconds of arc, and the cell they came from.
struct PointShift {
    int subGrid = -1;         // index in the grid's table
    std::int64_t row = 0;     // the cell's southern node row, from the south (0-based)
    std::int64_t column = 0;  // its eastern node column, from the east (0-based)
    double rowFraction = 0;   // the point's place in the cell, northward, 0..1
    double columnFraction = 0; // westward, 0..1
    double latShift = 0;      // positive north
    double longShift = 0;     // positive west, as the file holds it
    double latAccuracy = 0;
    double longAccuracy = 0;
    // The same on the grid's source ellipsoid (MAJOR_F, MINOR_F) at the point: metres north,
    // west, and of the two accuracies; NaN when the header's axes are no ellipsoid.
    double latShiftMetres = 0;
    double longShiftMetres = 0;
    double latAccuracyMetres = 0;
    double longAccuracyMetres = 0;
};

class CPointQuery {
public:
    // Reads the header of the grid at path (its extension gives the encoding) and builds the
    // tree. code() tells whether it could: the header reader's codes, or the node reader's
    // (a .tif this build does not read).
    explicit CPointQuery(const std::string& path);
    ~CPointQuery();
    CPointQuery(const CPointQuery&) = delete;
    CPointQuery& operator=(const CPointQuery&) = delete;

    int code() const { return m_code; }
    const GridFileInfo& grid() const { return m_file.header(); }

    // The sub-grid serving the point (index in the table), or -1.
    int subGridAt(double latitude, double longitude) const;
    // The values at the point and their cell.
    PointStatus shiftAt(double latitude, double longitude, PointShift& out);
    // The point carried through the grid: forward adds the shifts, inverse finds the point
    // that forward carries onto the given one.
    PointStatus forward(double& latitude, double& longitude);
    PointStatus inverse(double& latitude, double& longitude);

    int readError() const { return m_nodes ? m_nodes->lastError() : 0; }
    const std::string& readProblem() const;
    SubGridShape shape(int subGrid) const { return m_nodes->shape(subGrid); }

    // The children of a sub-grid by PROJ's rule, and the top level (-1), in file order.
    const std::vector<int>& children(int subGrid) const;

private:
    struct Extent {
        double west, south, east, north, resX, resY; // radians, longitudes positive east
        std::int64_t width, height;
    };
    struct Cell {
        bool inside = false;
        std::int64_t x = 0, y = 0; // x from the west, y from the south
        double fx = 0, fy = 0;
    };
    struct Radians {
        double lam, phi;
    };

    const Extent& extent(int subGrid) const { return m_extents[static_cast<std::size_t>(subGrid)]; }
    int gridAt(double lam, double phi) const;
    void buildNtv2Tree();
    void buildGtgTree();
    Cell cellOf(double lam, double phi, int subGrid) const;
    // PROJ's interpolation of the two shifts (radians, longitude positive east) at offsets
    // from the sub-grid's south-west corner; false outside, with read set on a failed read.
    bool interpolate(double tLam, double tPhi, int subGrid, Radians& shift, bool& read);
    bool corners(int subGrid, const Cell& cell, float values[4][kNodeValues]);
    PointStatus apply(Radians& point, bool inverse);

    CGridFile m_file;
    std::vector<Extent> m_extents;
    std::vector<std::vector<int>> m_children; // [0] the top level, [i + 1] sub-grid i's
    std::unique_ptr<CNodeReader> m_nodes;
    int m_code = 0;
};
