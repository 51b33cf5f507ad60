// A grid's values as colours: each sub-grid's nodes as one raster over its extent, the finest
// drawn over its parents, with its outline and a colour scale with its units. The rasters are
// no finer than the picture shows them (a node per pixel at most), so a grid of any size draws
// in a few MiB: the values are read twice, row by row, once for the scale, once for the pixels.
#pragma once

#include "DrawingCanvas.h"
#include "GridFileInfo.h"
#include "NodeReader.h"

#include <string>

enum class ShadeMode { Latitude, Longitude, Magnitude, Accuracy };

// "lat", "lon", "magnitude", "accuracy"; false for any other name.
bool shadeModeNamed(const std::string& name, ShadeMode& mode);

// Draws the shaded grid to fill width x height pixels of the canvas, begin() to end().
// 0, or the code of a failed read (7, 8) with the place in problem.
int drawShadedGrid(DrawingCanvas& canvas, const GridFileInfo& grid, ShadeMode mode, double width,
                   double height, std::string& problem);

// How a picture of values made from a grid's nodes (two grids' differences) is scaled and
// labelled; the defaults are the grid's own picture.
struct ShadeScale {
    std::string title;       // above the colour scale; empty: the mode's unit
    bool aroundZero = false; // signed values: a scale symmetric about 0, zero in white
    Colour none{0, 0, 0, 0}; // a node without a value (NaN)
    std::string noneText;    // what that colour means, under the scale; empty: not shown
};

// The same over any source of four values per node laid out as grid's sub-grids (the node
// values, or differences at grid's nodes): the mode colours them as it colours a grid's own.
int drawShadedGrid(DrawingCanvas& canvas, const GridFileInfo& grid, CNodeSource& nodes,
                   ShadeMode mode, const ShadeScale& scale, double width, double height,
                   std::string& problem);

// The pieces of the picture above, for a map that shades through its own view: a node's value
// in the mode's unit (north and west: metres per second of arc at its latitude), the colour
// of a place 0..1 on the scale, and the scale's unit.
double shadeNodeValue(const float* node, ShadeMode mode, double north, double west);
Colour shadeColour(double t);
const char* shadeUnitText(ShadeMode mode);
