/*
 * Turns a grid, an optional extraction plan and a MapView into calls on a DrawingCanvas, painted
 * back to front. drawGridMap first picks the graticule steps and the drawing order, then lays down
 * lines, sub-grids, names and limits; margins() then covers whatever spilled out of the plot, and
 * only after that come the axis labels, frame and legend. Header angles are seconds, positive west
 * for longitudes, while the view works in signed degrees, so header rectangles pass through rectOf
 * on their way to pixels. Nothing is kept between calls: the caller may hand in a ready drawing
 * order to save the sort.
 */
#include "MapDrawing.h"

#include "DrawingStyle.h"
#include "HeaderText.h"
#include "HemisphereText.h"
#include "SignedDegrees.h"
#include "SubGridTree.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr double kLonLabelRoom = 100.0; // "151° 30' 00" E" and a gap
constexpr double kLonLabelHalf = 42.0;  // half of "151° 30' 00" E" at the label's size
// The least distance in pixels between two latitude lines; it is smaller than the longitude room
// because these labels stack by height, not by width.
constexpr double kLatLabelRoom = 28.0;
// Outside the plot a rectangle is cut to the plot and a little more: the margins hide the cut
// edges, and no coordinate grows past what a painter takes at the deepest zoom.
constexpr double kCutRoom = 4.0;
// The snapped limits lie just outside the line they stand for, so the outline of a sub-grid
// whose edges they are (a promoted child, a clipped parent) stays in sight inside them.
constexpr double kSnappedOffset = 2.5;
// Wider than kSnappedOffset, so when the selected sub-grid's edges are also the snapped limits the
// two frames run 3 pixels apart instead of covering each other.
constexpr double kSelectionGap = 5.5;

const Colour kDragColour{0, 121, 107, 255};

// A box in canvas pixels, (x, y) being its top left corner. rectOf and cut never return a negative
// width or height, which outside() and the size tests rely on.
struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
};

// Projects two opposite corners and orders them afterwards, so edges given the wrong way round
// still make a proper rectangle.
Rect rectOf(const MapView& v, double north, double south, double east, double west) {
    // Header seconds: latitudes positive north, longitudes positive west.
    const double x1 = v.x(signedLongitudeDegrees(west)), x2 = v.x(signedLongitudeDegrees(east));
    const double y1 = v.y(signedLatitudeDegrees(north)), y2 = v.y(signedLatitudeDegrees(south));
    return {std::min(x1, x2), std::min(y1, y2), std::fabs(x2 - x1), std::fabs(y2 - y1)};
}

// True only when the rectangle lies wholly beyond one side of the plot. One that just touches an
// edge counts as in sight, and so does one that surrounds the whole plot.
bool outside(const Rect& r, const MapView& v) {
    return r.x > v.plotLeft() + v.plotWidth() || r.x + r.w < v.plotLeft() ||
           r.y > v.plotTop() + v.plotHeight() || r.y + r.h < v.plotTop();
}

// With a plot from 50 to 450 the bounds are 46 and 454, so a rectangle at x -1000 and 5000 wide
// becomes x 46, width 408. A rectangle beyond the bounds ends with width or height 0, not a
// negative one.
Rect cut(Rect r, const MapView& v) {
    const double left = v.plotLeft() - kCutRoom, top = v.plotTop() - kCutRoom;
    const double right = v.plotLeft() + v.plotWidth() + kCutRoom;
    const double bottom = v.plotTop() + v.plotHeight() + kCutRoom;
    // The right and bottom edges are taken before x and y move; computed afterwards they would
    // shift along with the new corner.
    const double x2 = std::min(r.x + r.w, right), y2 = std::min(r.y + r.h, bottom);
    r.x = std::max(r.x, left);
    r.y = std::max(r.y, top);
    r.w = std::max(x2 - r.x, 0.0);
    r.h = std::max(y2 - r.y, 0.0);
    return r;
}

// Moves each edge outwards by the given pixels, hence twice that in width and height while the
// centre stays put.
Rect grown(const Rect& r, double by) {
    return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

// Starts at the first multiple of the step inside the view: a west edge of 150.2 with a step of
// 0.5 gives ceil(300.4) = 301, so the first line stands at 150.5.
void graticuleLines(DrawingCanvas& canvas, const MapView& v, double lonStep, double latStep) {
    const Stroke light{kGraticuleColour, 0.6, false};
    const GeoBox box = v.visible();
    // Counted by whole steps, so a long run of additions never drifts off the lines.
    for (double k = std::ceil(box.west / lonStep); k * lonStep <= box.east; ++k) {
        const double x = v.x(k * lonStep);
        canvas.line(x, v.plotTop(), x, v.plotTop() + v.plotHeight(), light);
    }
    for (double k = std::ceil(box.south / latStep); k * latStep <= box.north; ++k) {
        const double y = v.y(k * latStep);
        canvas.line(v.plotLeft(), y, v.plotLeft() + v.plotWidth(), y, light);
    }
}

// Walks the same multiples as graticuleLines, so it must be given the same steps for each label to
// sit on its line. The text lies in the margins and has to be drawn after margins().
void graticuleLabels(DrawingCanvas& canvas, const MapView& v, double lonStep, double latStep) {
    const GeoBox box = v.visible();
    TextStyle label{kLabelColour, kLabelSize, TextAnchor::Middle, false};
    for (double k = std::ceil(box.west / lonStep); k * lonStep <= box.east; ++k) {
        // A label the window's edge would cut is left out: one moved aside would name
        // another line.
        const double x = v.x(k * lonStep);
        if (x - kLonLabelHalf < 0.0 || x + kLonLabelHalf > v.width())
            continue;
        canvas.text(x, v.plotTop() + v.plotHeight() + 13.0, mapAngleLabel(k * lonStep, true),
                    label);
    }
    // Latitude labels end 4 pixels left of the plot; the 3.5 added to y lowers the baseline so the
    // digits stand about level with their line.
    label.anchor = TextAnchor::End;
    for (double k = std::ceil(box.south / latStep); k * latStep <= box.north; ++k)
        canvas.text(v.plotLeft() - 4.0, v.y(k * latStep) + 3.5, mapAngleLabel(k * latStep, false),
                    label);
}

// The legend's items in a row, narrowed (smaller text, closer) until the row fits.
struct LegendItem {
    Stroke stroke;
    // Not owned, so it must outlive the item; null leaves the swatch unfilled.
    const Colour* fill;
    std::string text;
};

void legend(DrawingCanvas& canvas, double x, double y, double room,
            const std::vector<LegendItem>& items) {
    // The canvas cannot measure text, so the width is estimated: 16 for the swatch and its gap,
    // 6.5 for each byte of text, 12 before the next item.
    double wide = 0.0;
    for (const LegendItem& item : items)
        wide += 16.0 + 6.5 * static_cast<double>(item.text.size()) + 12.0;
    // An estimate of 400 in a room of 300 gives 0.75: items advance by three quarters and the text
    // shrinks from 10 to 8 pixels, its floor. The max with 1 avoids dividing by zero for an empty
    // list.
    const double narrow = std::clamp(room / std::max(wide, 1.0), 0.7, 1.0);
    for (const LegendItem& item : items) {
        canvas.rectangle(x, y - 8.0, 12.0, 9.0, item.stroke, item.fill);
        canvas.text(x + 16.0, y, item.text,
                    TextStyle{kLabelColour, kLabelSize * std::max(narrow, 0.8), TextAnchor::Start, false});
        x += (16.0 + 6.5 * static_cast<double>(item.text.size()) + 12.0) * narrow;
    }
}

// The margins painted over whatever reached into them: the canvas has no clip of its own.
void margins(DrawingCanvas& canvas, const MapView& v) {
    // A stroke of width 0 draws no outline, so the strips leave no edges. The top and bottom
    // strips span the full width and take the corners; the side strips fill only the plot's height
    // between them.
    const Stroke none{};
    const double right = v.plotLeft() + v.plotWidth(), bottom = v.plotTop() + v.plotHeight();
    canvas.rectangle(0, 0, v.width(), v.plotTop(), none, &kBackground);
    canvas.rectangle(0, bottom, v.width(), v.height() - bottom, none, &kBackground);
    canvas.rectangle(0, v.plotTop(), v.plotLeft(), v.plotHeight(), none, &kBackground);
    canvas.rectangle(right, v.plotTop(), v.width() - right, v.plotHeight(), none, &kBackground);
}

} // namespace

// Whole turns are removed until a longitude lies within -180 to 180, both ends left as they are:
// 550 is 370 past 180, ceil(370 / 360) = 2 turns, which gives -170.
std::string mapAngleLabel(double degrees, bool longitude) {
    const AngleAxis axis = longitude ? AngleAxis::Longitude : AngleAxis::Latitude;
    // Past the antimeridian a longitude is read the other way round (190 E is 170 W).
    if (longitude && degrees > 180.0)
        degrees -= 360.0 * std::ceil((degrees - 180.0) / 360.0);
    else if (longitude && degrees < -180.0)
        degrees += 360.0 * std::ceil((-180.0 - degrees) / 360.0);
    // Header seconds: a longitude positive west; 0.0 - x keeps Greenwich from reading -0.
    const double seconds = longitude ? 0.0 - degrees * kSecondsPerDegree
                                     : degrees * kSecondsPerDegree;
    return hemisphereDmsText(packedHemisphereText(seconds, axis), axis);
}

// Returns the finest listed step that keeps the number of lines within the room. 10 degrees over
// 800 pixels with labels 100 apart allow 8 lines: a step of 1 needs 10, a step of 2 needs 5, so 2
// is chosen. The table must stay in ascending order, as the first fit wins.
double mapGraticuleStep(double span, double pixels, double labelRoom) {
    const double lines = std::max(std::floor(pixels / labelRoom), 1.0);
    static const double steps[] = {
        1.0 / 3600, 2.0 / 3600, 5.0 / 3600, 10.0 / 3600, 15.0 / 3600, 30.0 / 3600,
        1.0 / 60,   2.0 / 60,   5.0 / 60,   10.0 / 60,   15.0 / 60,   30.0 / 60,
        1,          2,          5,          10,          15,          30,
        45,         90};
    for (double step : steps)
        if (std::fabs(span) / step <= lines)
            return step;
    return 90;
}

// A parent must come before its children, or its fill and outline would be painted over theirs.
// Depths 1, 0, 1, 0 give the order 1, 3, 0, 2; the stable sort is what keeps file order within a
// depth. A missing table gives an empty order.
std::vector<int> mapDrawingOrder(const GridFileInfo& grid) {
    const int count = grid.pSubGrids != nullptr ? std::max(grid.NUM_FILE, 0) : 0;
    // Depths from ntv2's tree: a cycle of PARENT names has a root like any other chain.
    const std::vector<int> depth = buildSubGridTree(grid.pSubGrids, count).depth;
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return depth[static_cast<std::size_t>(a)] < depth[static_cast<std::size_t>(b)];
    });
    return order;
}

GeoBox gridBox(const GridFileInfo& grid) {
    // A grid without sub-grids keeps this one-degree box, so the result has a width and height
    // that a view can divide by.
    GeoBox box{0, 1, 0, 1};
    bool first = true;
    for (int i = 0; grid.pSubGrids != nullptr && i < grid.NUM_FILE; ++i) {
        const SubGridInfo& g = grid.pSubGrids[i];
        const double w = signedLongitudeDegrees(g.W_LONG), e = signedLongitudeDegrees(g.E_LONG);
        const double s = signedLatitudeDegrees(g.S_LAT), n = signedLatitudeDegrees(g.N_LAT);
        // The first sub-grid replaces the default box instead of widening it; otherwise every
        // grid's box would also take in 0 to 1 degree.
        if (first) {
            box = {std::min(w, e), std::max(w, e), std::min(s, n), std::max(s, n)};
            first = false;
            continue;
        }
        box.west = std::min({box.west, w, e});
        box.east = std::max({box.east, w, e});
        box.south = std::min({box.south, s, n});
        box.north = std::max({box.north, s, n});
    }
    return box;
}

// Typed limits may have their edges in either order; the box comes out with west below east and
// south below north all the same.
GeoBox limitsBox(const PlanLimits& t) {
    const double w = signedLongitudeDegrees(t.west), e = signedLongitudeDegrees(t.east);
    const double s = signedLatitudeDegrees(t.south), n = signedLatitudeDegrees(t.north);
    return {std::min(w, e), std::max(w, e), std::min(s, n), std::max(s, n)};
}

void drawGridMap(DrawingCanvas& canvas, const MapScene& map, const MapView& v) {
    canvas.begin(v.width(), v.height(), kBackground);
    const DrawingScene& scene = map.scene;
    const GridFileInfo* grid = scene.grid;
    // A null grid, a null table and a negative NUM_FILE all count as 0, and every later index into
    // the table is bounded by this count.
    const int count = grid != nullptr && grid->pSubGrids != nullptr ? std::max(grid->NUM_FILE, 0)
                                                                    : 0;
    const ExtractPlan* plan = scene.plan;
    // Calling an empty std::function throws, hence the test here and before the overlay. What the
    // underlay paints beyond the plot is covered later by margins().
    if (map.underlay)
        map.underlay(canvas);

    // Plot pixels divided by pixels per degree give the degrees in sight, the span the step is
    // chosen for.
    const double lonStep = mapGraticuleStep(v.plotWidth() / v.pixelsPerDegreeX(), v.plotWidth(),
                                            kLonLabelRoom);
    const double latStep = mapGraticuleStep(v.plotHeight() / v.pixelsPerDegreeY(),
                                            v.plotHeight(), kLatLabelRoom);
    graticuleLines(canvas, v, lonStep, latStep);

    std::vector<int> ownOrder;
    const std::vector<int>* order = map.order;
    // A list of another length belongs to another table, and its entries could index past this
    // one, so the order is computed afresh. With no grid it stays empty and the loop below never
    // touches the null pointer.
    if (order == nullptr || static_cast<int>(order->size()) != count) {
        ownOrder = grid != nullptr ? mapDrawingOrder(*grid) : std::vector<int>{};
        order = &ownOrder;
    }
    // Fates are used only when there is one for each sub-grid. Without them fateOf answers
    // Dropped, which draws no letter, and strokeOf keeps the neutral outline.
    const bool withFates = plan != nullptr && static_cast<int>(plan->fates.size()) == count;
    auto fateOf = [&](int i) {
        return withFates ? plan->fates[static_cast<std::size_t>(i)] : SubGridFate::Dropped;
    };
    // With fates, the sub-grids that go into the result get the heavier line, Dropped ones stay
    // thin and Replaced ones are thin and dashed.
    auto strokeOf = [&](int i) {
        Stroke outline{kOutlineColour, 1.0, false};
        if (withFates) {
            const SubGridFate fate = fateOf(i);
            outline.colour = fateColour(fate);
            outline.dashed = fate == SubGridFate::Replaced;
            if (fate != SubGridFate::Dropped && fate != SubGridFate::Replaced)
                outline.width = 1.6;
        }
        return outline;
    };

    // Sub-grids smaller than a pixel: one dot per pixel, whatever lies below it.
    const int dotColumns = static_cast<int>(std::ceil(v.plotWidth())) + 1;
    // Rounded up plus one, so a centre lying right on the plot's far edge still has a cell: a
    // height of 300.5 gives 302 rows, 0 to 301.
    const int dotRows = static_cast<int>(std::ceil(v.plotHeight())) + 1;
    std::vector<unsigned char> dotted;
    std::vector<int> labelled; // in sight and large enough for a mark or a name
    for (int i : *order) {
        const SubGridInfo& g = grid->pSubGrids[i];
        const Rect r = rectOf(v, g.N_LAT, g.S_LAT, g.E_LONG, g.W_LONG);
        if (outside(r, v))
            continue;
        const Stroke outline = strokeOf(i);
        // Both sides must be tiny: a strip 1 pixel wide and 40 high is still drawn as a rectangle.
        if (r.w < 1.5 && r.h < 1.5) {
            // The cell map is allocated at the first dot, so a view without tiny sub-grids does
            // not pay for it.
            if (dotted.empty())
                dotted.assign(static_cast<std::size_t>(dotColumns) * static_cast<std::size_t>(dotRows), 0);
            // The sub-grid's centre picks the cell; a sub-grid straddling the plot's edge can have
            // its centre just outside, and the clamp keeps the index within the map.
            const int column = std::clamp(static_cast<int>(r.x + r.w / 2 - v.plotLeft()), 0, dotColumns - 1);
            const int row = std::clamp(static_cast<int>(r.y + r.h / 2 - v.plotTop()), 0, dotRows - 1);
            unsigned char& dot = dotted[static_cast<std::size_t>(row) * static_cast<std::size_t>(dotColumns) +
                                        static_cast<std::size_t>(column)];
            // The first sub-grid in drawing order claims the pixel and its colour stays; later
            // ones there cost no canvas call.
            if (dot != 0)
                continue;
            dot = 1;
            canvas.rectangle(v.plotLeft() + column, v.plotTop() + row, 1.0, 1.0, Stroke{},
                             &outline.colour);
            continue;
        }
        const Rect c = cut(r, v);
        // kShade is nearly transparent, so each nested sub-grid adds a layer over its parents and
        // looks deeper. Over a shading layer the fill is left out, as it would tint the node
        // colours.
        canvas.rectangle(c.x, c.y, c.w, c.h, outline, map.shaded ? nullptr : &kShade);
        if (r.w >= kMarkRoom && r.h >= kMarkRoom)
            labelled.push_back(i);
    }
    // Names and marks over all rectangles, where they fit.
    for (int i : labelled) {
        const SubGridInfo& g = grid->pSubGrids[i];
        // The label is placed in the cut rectangle, so a sub-grid whose own corner is far out of
        // sight still shows its name at the corner of the visible part.
        const Rect r = cut(rectOf(v, g.N_LAT, g.S_LAT, g.E_LONG, g.W_LONG), v);
        drawSubGridLabel(canvas, r.x, r.y, r.w, r.h, g.SUB_NAME,
                         withFates ? fateOf(i) : SubGridFate::Dropped);
    }
    // Tested against the count because -1 means no selection and an index from a larger table
    // would read past this one. The legend uses the same answer.
    const bool highlighted = scene.highlighted >= 0 && scene.highlighted < count;
    if (highlighted) {
        const SubGridInfo& g = grid->pSubGrids[scene.highlighted];
        const Rect r = rectOf(v, g.N_LAT, g.S_LAT, g.E_LONG, g.W_LONG);
        // A frame of its own outside the sub-grid's outline, which keeps its fate's colour.
        if (!outside(grown(r, kSelectionGap), v)) {
            const Rect c = cut(grown(r, kSelectionGap), v);
            canvas.rectangle(c.x, c.y, c.w, c.h, Stroke{kHighlightColour, 2.0, false}, nullptr);
        }
    }

    if (plan != nullptr) {
        const PlanLimits& t = plan->typed;
        const Rect typed = rectOf(v, std::max(t.north, t.south), std::min(t.north, t.south),
                                  std::min(t.east, t.west), std::max(t.east, t.west));
        // Snapped limits are drawn only for a plan that succeeded, and before the typed ones, so
        // the dashed typed outline stays visible on top.
        if (plan->result == 0) {
            const PlanLimits& s = plan->snapped;
            const Rect snapped = grown(rectOf(v, s.north, s.south, s.east, s.west), kSnappedOffset);
            if (!outside(snapped, v)) {
                const Rect c = cut(snapped, v);
                canvas.rectangle(c.x, c.y, c.w, c.h, Stroke{kSnappedColour, 2.0, false}, nullptr);
            }
        }
        if (!outside(typed, v)) {
            const Rect c = cut(typed, v);
            canvas.rectangle(c.x, c.y, c.w, c.h, Stroke{kTypedColour, 1.4, true}, nullptr);
        }
        if (scene.location) {
            const Colour point = kTypedColour;
            // The point is not cut like the rectangles; it is drawn only when its centre is in the
            // plot.
            const double px = v.x(signedLongitudeDegrees(scene.locationLongitude));
            const double py = v.y(signedLatitudeDegrees(scene.locationLatitude));
            if (v.inPlot(px, py))
                canvas.circle(px, py, 3.5, Stroke{kBackground, 1.0, false}, &point);
        }
    }
    if (map.dragging) {
        // The dragged box is already in the view's degrees, so it skips rectOf and its conversion
        // from header seconds. Taking the minimum and the absolute difference lets the drag run in
        // any direction.
        const double x1 = v.x(map.drag.west), x2 = v.x(map.drag.east);
        const double y1 = v.y(map.drag.north), y2 = v.y(map.drag.south);
        const Rect c = cut(Rect{std::min(x1, x2), std::min(y1, y2), std::fabs(x2 - x1),
                                std::fabs(y2 - y1)},
                           v);
        canvas.rectangle(c.x, c.y, c.w, c.h, Stroke{kDragColour, 1.0, true}, nullptr);
    }

    // From here the order matters: the margins wipe everything outside the plot, so labels, frame
    // and legend drawn any earlier would be lost or half covered.
    margins(canvas, v);
    graticuleLabels(canvas, v, lonStep, latStep);
    canvas.rectangle(v.plotLeft(), v.plotTop(), v.plotWidth(), v.plotHeight(),
                     Stroke{kFrameColour, 1.0, false}, nullptr);
    if (plan != nullptr) {
        if (plan->result != 0)
            canvas.text(v.plotLeft(), 14.0, "nothing to extract: " + plan->reason,
                        TextStyle{kSnappedColour, 11.0, TextAnchor::Start, true});
        // The legend: what the outlines mean.
        std::vector<LegendItem> items;
        for (SubGridFate fate : {SubGridFate::Kept, SubGridFate::Clipped, SubGridFate::Promoted,
                                 SubGridFate::Dropped})
            items.push_back({Stroke{fateColour(fate), 1.6, false}, &kShade, fateText(fate, false)});
        // In location mode the typed limits are the square around the point, so the same dashed
        // outline gets another name.
        items.push_back({Stroke{kTypedColour, 1.4, true}, nullptr,
                         scene.location ? "square" : "as typed"});
        items.push_back({Stroke{kSnappedColour, 2.0, false}, nullptr, "as snapped"});
        if (highlighted)
            items.push_back({Stroke{kHighlightColour, 2.0, false}, nullptr, "selected"});
        // The row starts at the plot's left edge and may run to 4 pixels from the picture's right
        // edge, its baseline 8 pixels above the bottom.
        legend(canvas, v.plotLeft(), v.height() - 8.0, v.width() - v.plotLeft() - 4.0, items);
    } else if (count == 0) {
        canvas.text(v.plotLeft(), 14.0, "no grid open",
                    TextStyle{kLabelColour, 11.0, TextAnchor::Start, true});
    }
    if (map.overlay)
        map.overlay(canvas);
    canvas.end();
}
