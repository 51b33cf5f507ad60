// The dialog's map of a grid: the picture GridDrawing makes, through a MapView that can be
// zoomed and panned. Only what lies in sight is drawn, and sub-grids smaller than a pixel
// share one dot per pixel, so a grid of 100,000 sub-grids costs about as much as the pixels it
// covers. Axis labels and every angle in the CLI's letters (34° 00' 00" S). Standard C++ only.
#pragma once

#include "DrawingCanvas.h"
#include "GridDrawing.h"
#include "MapView.h"

#include <functional>
#include <string>
#include <vector>

struct MapScene {
    DrawingScene scene;
    // The order the sub-grids are drawn in, parents first (mapDrawingOrder); computed here
    // when empty. A view keeps it per grid: sorting 100,000 entries at each key would cost.
    const std::vector<int>* order = nullptr;
    bool shaded = false; // a shading layer lies under the sub-grids: they are not filled
    // A rectangle being dragged, drawn as it follows the pointer.
    bool dragging = false;
    GeoBox drag;
    // Drawn over the background and under everything else (the shading layer).
    std::function<void(DrawingCanvas&)> underlay;
    // Drawn over everything, the margins included (the shading's colour scale).
    std::function<void(DrawingCanvas&)> overlay;
};

// The drawing order of a grid's sub-grids: by nesting depth, file order within a depth.
std::vector<int> mapDrawingOrder(const GridFileInfo& grid);

// The map's box of a grid (every sub-grid), and of a plan's typed limits, in degrees.
GeoBox gridBox(const GridFileInfo& grid);
GeoBox limitsBox(const PlanLimits& seconds);

// Draws the map to fill the view's picture, begin() to end().
void drawGridMap(DrawingCanvas& canvas, const MapScene& map, const MapView& view);

// A graticule label in the CLI's letters: "34° 00' 00" S", "151° 30' 00" E"; Greenwich and
// the equator without a letter of the other side ("0° 00' 00" N", "0° 00' 00" E"); a longitude
// past the antimeridian as the other side reads it (190 -> "170° 00' 00" W").
std::string mapAngleLabel(double degrees, bool longitude);
// The graticule's step in degrees for a span of degrees over pixels, labels labelRoom apart.
double mapGraticuleStep(double span, double pixels, double labelRoom);
