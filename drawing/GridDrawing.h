// The picture of a grid and of an extraction's plan: every sub-grid a rectangle on a
// longitude/latitude frame with a light graticule and degree labels, nested sub-grids shaded
// deeper, one sub-grid highlighted, the new limits as typed and as snapped (in location mode
// the square and its point), and the sub-grids the plan keeps, clips or promotes marked.
// Drawn onto any DrawingCanvas, so the dialog's preview and tessel-cli's SVG are one picture.
#pragma once

#include "DrawingCanvas.h"
#include "ExtractPlan.h"
#include "GridFileInfo.h"

#include <string>

struct DrawingScene {
    const GridFileInfo* grid = nullptr; // the open grid (angles in seconds, positive west)
    const ExtractPlan* plan = nullptr;  // the new limits and their outcome; none: the grid only
    int highlighted = -1;               // entry of the grid's table drawn highlighted
    bool location = false;              // the limits are the square around a location
    double locationLatitude = 0.0;      // seconds, positive north
    double locationLongitude = 0.0;     // seconds, positive west
};

// Colours of the marks, shared with anything that explains the picture.
Colour fateColour(SubGridFate fate);
// The letter a sub-grid's mark shows: K kept, C clipped, P promoted; 0 for none.
char fateLetter(SubGridFate fate);
// A sub-grid's name in the top left corner of its rectangle (x, y, w, h), after its fate's
// letter; each only where the rectangle has room. Dropped (no letter) for a picture of no plan.
void drawSubGridLabel(DrawingCanvas& canvas, double x, double y, double w, double h,
                      const char* subName, SubGridFate fate);

// Draws the scene to fill width x height pixels of the canvas, begin() to end().
void drawGridPicture(DrawingCanvas& canvas, const DrawingScene& scene, double width,
                     double height);

// A degree label of the graticule: "150°E", "30.5°S", "0°" (degree sign U+00B0).
std::string degreeLabel(double degrees, bool longitude);
