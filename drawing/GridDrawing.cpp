/*
 * Draws a whole grid as one still picture fitted to the canvas size. drawGridPicture gathers the
 * sub-grids and the plan's typed limits into one Box in degrees, makeFrame turns that box into a
 * pixel scale, and the shapes drawn afterwards are placed through that Frame. Later strokes cover
 * earlier ones, so the call order is the layering: graticule, rectangles by depth, names,
 * selection, limits, legend. Angles arrive in header seconds with longitudes positive west and
 * become degrees positive east before a Frame sees them. The fate colours and sub-grid labels also
 * serve the map drawing.
 */
#include "GridDrawing.h"

#include "DrawingStyle.h"
#include "HeaderText.h"
#include "SubGridTree.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <numeric>
#include <string_view>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMarginLeft = 52.0;   // room for latitude labels
constexpr double kMarginRight = 12.0;
constexpr double kMarginTop = 22.0;    // room for the caption
// Longitude labels sit 13 pixels below the frame and the legend 8 above the canvas edge; a much
// smaller margin would run the two rows into each other.
constexpr double kMarginBottom = 40.0; // longitude labels and the legend
// Caps what graticuleStep aims for, so a large canvas gets wider spacing instead of more lines.
constexpr int kMaxGraticuleLines = 8;

constexpr double kSelectionGap = 3.0; // pixels between a sub-grid and its selection frame

// Degrees, east and north positive.
struct Box {
    double west = 0, east = 0, south = 0, north = 0;
    bool empty = true;
    void add(double lonWest, double lonEast, double latSouth, double latNorth) {
        // The first box replaces the zero edges; merging with them would stretch every box to 0,
        // 0.
        if (empty) {
            west = lonWest, east = lonEast, south = latSouth, north = latNorth;
            empty = false;
            return;
        }
        west = std::min(west, lonWest);
        east = std::max(east, lonEast);
        south = std::min(south, latSouth);
        north = std::max(north, latNorth);
    }
};

// Header seconds (positive west) to degrees east, and the reverse for latitudes.
double eastDegrees(double secondsWest) {
    // Both the unit and the sign change: 150 degrees east is -540000 in the header and comes out
    // as 150.
    return -secondsWest / kSecondsPerDegree;
}
double northDegrees(double seconds) {
    return seconds / kSecondsPerDegree;
}

// Takes header seconds in the order north, south, east, west, while add wants degrees with the
// lower edge of each pair first.
Box boxOf(double north, double south, double east, double west) {
    Box b;
    b.add(eastDegrees(west), eastDegrees(east), northDegrees(south), northDegrees(north));
    return b;
}

// Degrees to pixels: equirectangular, longitudes shrunk by the cosine of the middle latitude
// so a square on the ground stays near square.
struct Frame {
    double left = 0, top = 0, width = 0, height = 0;
    Box world;
    double scaleX = 1, scaleY = 1;
    double x(double lonEast) const { return left + (lonEast - world.west) * scaleX; }
    // Pixel rows grow downward, so latitude is measured down from the northern edge.
    double y(double latNorth) const { return top + (world.north - latNorth) * scaleY; }
};

// Pads the box, finds the scale at which both directions fit between the margins, and centres the
// result. A box 2 degrees wide and 1 high, centred on the equator, is padded to 2.24 by 1.12; on a
// 512 by 362 canvas, 448 by 300 pixels are available, so the scale is min(200, 267.9) = 200 and
// the frame 448 by 224, with its top at 22 + 38 = 60.
Frame makeFrame(Box world, double width, double height) {
    // With nothing to show, a one-degree box still gives the graticule something to divide.
    if (world.empty)
        world.add(0, 1, 0, 1);
    // A frame a little larger than its content, never of zero size.
    double spanX = std::max(world.east - world.west, 1e-6);
    double spanY = std::max(world.north - world.south, 1e-6);
    const double pad = 0.06;
    world.west -= spanX * pad, world.east += spanX * pad;
    world.south -= spanY * pad, world.north += spanY * pad;
    // The padding can reach past a pole, where no latitude exists.
    world.south = std::max(world.south, -90.0), world.north = std::min(world.north, 90.0);
    // Measured again, because the padding widened the box and the poles may have cut it.
    spanX = world.east - world.west;
    spanY = world.north - world.south;

    const double middle = (world.north + world.south) / 2.0;
    // The cosine falls to 0 at the poles; the floor of 0.05, reached near 87 degrees, keeps the
    // division for the scale finite.
    const double shrink = std::max(std::cos(middle * kPi / 180.0), 0.05);
    // A canvas smaller than its margins would otherwise leave a negative size and turn the picture
    // inside out.
    const double availableX = std::max(width - kMarginLeft - kMarginRight, 10.0);
    const double availableY = std::max(height - kMarginTop - kMarginBottom, 10.0);
    // The tighter direction sets the scale for both; separate scales would distort the shapes.
    const double scale = std::min(availableX / (spanX * shrink), availableY / spanY);
    Frame f;
    f.scaleX = scale * shrink;
    f.scaleY = scale;
    f.width = spanX * f.scaleX;
    f.height = spanY * f.scaleY;
    f.left = kMarginLeft + (availableX - f.width) / 2.0;
    f.top = kMarginTop + (availableY - f.height) / 2.0;
    f.world = world;
    return f;
}

// The finest step that leaves room for every label: about 56 pixels across for a longitude,
// 28 down for a latitude, and never more than kMaxGraticuleLines lines.
double graticuleStep(double span, double pixels, double labelRoom) {
    // One line is allowed even where no label has room, so the divisor test below can still pass.
    const double lines = std::clamp(std::floor(pixels / labelRoom), 1.0,
                                    static_cast<double>(kMaxGraticuleLines));
    static const double steps[] = {1.0 / 3600, 5.0 / 3600, 15.0 / 3600, 1.0 / 60, 5.0 / 60,
                                   10.0 / 60,  0.25,       0.5,         1,        2,
                                   5,          10,         15,          30,       45,
                                   90};
    // The steps rise, so the first that passes is the finest. A span of 3 degrees over 500 pixels
    // at 56 a label allows 8: a step of 0.25 would need 12, so 0.5 with 6 is taken.
    for (double step : steps)
        if (span / step <= lines)
            return step;
    return 90;
}

void drawGraticule(DrawingCanvas& canvas, const Frame& f) {
    const Stroke light{kGraticuleColour, 0.6, false};
    TextStyle label{kLabelColour, kLabelSize, TextAnchor::Middle, false};
    const double lonStep = graticuleStep(f.world.east - f.world.west, f.width, 56.0);
    // Lines counted by whole steps, so a long run of additions never drifts off them.
    for (double k = std::ceil(f.world.west / lonStep); k * lonStep <= f.world.east; ++k) {
        const double lon = k * lonStep;
        const double x = f.x(lon);
        canvas.line(x, f.top, x, f.top + f.height, light);
        canvas.text(x, f.top + f.height + 13.0, degreeLabel(lon, true), label);
    }
    label.anchor = TextAnchor::End;
    const double latStep = graticuleStep(f.world.north - f.world.south, f.height, 28.0);
    for (double k = std::ceil(f.world.south / latStep); k * latStep <= f.world.north; ++k) {
        const double lat = k * latStep;
        const double y = f.y(lat);
        canvas.line(f.left, y, f.left + f.width, y, light);
        // Text hangs on its baseline, so 3.5 pixels down puts the digits about level with the
        // line.
        canvas.text(f.left - 4.0, y + 3.5, degreeLabel(lat, false), label);
    }
    // Drawn after the lines, so the frame covers their ends.
    canvas.rectangle(f.left, f.top, f.width, f.height, Stroke{kFrameColour, 1.0, false}, nullptr);
}

struct Rect {
    double x, y, w, h;
};

// Edges the wrong way round give a size of zero, not a mirrored rectangle, so limits that may be
// reversed have to be sorted before the call.
Rect rectOf(const Frame& f, double north, double south, double east, double west) {
    const double x1 = f.x(eastDegrees(west)), x2 = f.x(eastDegrees(east));
    const double y1 = f.y(northDegrees(north)), y2 = f.y(northDegrees(south));
    return {x1, y1, std::max(x2 - x1, 0.0), std::max(y2 - y1, 0.0)};
}

// Moves x on to where the next item starts. The text width is an estimate of 6.5 pixels a
// character: "selected", with 8, advances x by 16 + 52 + 12 = 80.
void drawLegendItem(DrawingCanvas& canvas, double& x, double y, const Stroke& stroke,
                    const Colour* fill, const std::string& text) {
    canvas.rectangle(x, y - 8.0, 12.0, 9.0, stroke, fill);
    canvas.text(x + 16.0, y, text, TextStyle{kLabelColour, kLabelSize, TextAnchor::Start, false});
    x += 16.0 + 6.5 * static_cast<double>(text.size()) + 12.0;
}

} // namespace

char fateLetter(SubGridFate fate) {
    switch (fate) {
    case SubGridFate::Kept:
        return 'K';
    case SubGridFate::Clipped:
        return 'C';
    case SubGridFate::Promoted:
        return 'P';
    case SubGridFate::Replaced:
    case SubGridFate::Dropped:
        break;
    }
    // Zero also reads as false, which is how drawSubGridLabel skips both the mark and the space
    // for it.
    return 0;
}

void drawSubGridLabel(DrawingCanvas& canvas, double x, double y, double w, double h,
                      const char* subName, SubGridFate fate) {
    double at = x + 3.0;
    // The two tests are separate: a rectangle of 20 by 20 shows its letter alone, one of 60 by 30
    // also its name, starting at x + 13 after a letter and at x + 3 without one.
    if (w >= kMarkRoom && h >= kMarkRoom) {
        if (char letter = fateLetter(fate)) {
            canvas.text(at, y + 11.0, std::string(1, letter),
                        TextStyle{fateColour(fate), kLabelSize, TextAnchor::Start, true});
            at += 10.0;
        }
    }
    if (w >= kNameRoomWidth && h >= kNameRoomHeight)
        canvas.text(at, y + 11.0, trimmedHeaderFieldText(subName),
                    TextStyle{kOutlineColour, kLabelSize, TextAnchor::Start, false});
}

Colour fateColour(SubGridFate fate) {
    switch (fate) {
    case SubGridFate::Kept:
        return {46, 125, 50, 255};
    case SubGridFate::Clipped:
        return {239, 108, 0, 255};
    case SubGridFate::Promoted:
        return {21, 101, 192, 255};
    case SubGridFate::Replaced:
    case SubGridFate::Dropped:
        break;
    }
    // Replaced and dropped share this grey; the drawings tell them apart by dashing the outline of
    // a replaced one.
    return {158, 158, 158, 255};
}

std::string degreeLabel(double degrees, bool longitude) {
    // Whole seconds at most: graticule steps are never finer.
    double magnitude = std::round(std::fabs(degrees) * 3600.0) / 3600.0;
    char buffer[32];
    // Four decimals keep neighbouring seconds apart: one second is about 0.00028 degrees and
    // prints as 0.0003, two as 0.0006.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                      std::chars_format::fixed, 4);
    std::string text = error == std::errc() ? std::string(buffer, end) : std::string("?");
    if (text.find('.') != std::string::npos) {
        // The point stops the loop, so 150.0000 becomes 150 and not 15.
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    text += "\u00B0";
    // Tested after rounding, so a value a hair off zero gets no hemisphere letter.
    if (magnitude == 0.0)
        return text;
    if (longitude)
        text += degrees > 0 ? 'E' : 'W';
    else
        text += degrees > 0 ? 'N' : 'S';
    return text;
}

void drawGridPicture(DrawingCanvas& canvas, const DrawingScene& scene, double width,
                     double height) {
    canvas.begin(width, height, kBackground);
    const GridFileInfo* grid = scene.grid;
    // A grid without a table, or with a negative count, is treated as having no entries.
    const int count = grid != nullptr && grid->pSubGrids != nullptr ? std::max(grid->NUM_FILE, 0)
                                                                    : 0;
    const ExtractPlan* plan = scene.plan;

    Box world;
    for (int i = 0; i < count; ++i) {
        const SubGridInfo& g = grid->pSubGrids[i];
        world.add(eastDegrees(g.W_LONG), eastDegrees(g.E_LONG), northDegrees(g.S_LAT),
                  northDegrees(g.N_LAT));
    }
    if (plan != nullptr) {
        // The typed limits join the box, so they stay in the picture even where they reach beyond
        // the grid.
        const PlanLimits& t = plan->typed;
        // Limits may be typed the wrong way round, so each pair is sorted. Longitudes count
        // positive west, so the smaller number is the east edge: of -540000 and -543600 the
        // second, 151 E, lies further east.
        Box typed = boxOf(std::max(t.north, t.south), std::min(t.north, t.south),
                          std::min(t.east, t.west), std::max(t.east, t.west));
        world.add(typed.west, typed.east, typed.south, typed.north);
    }
    const Frame f = makeFrame(world, width, height);
    drawGraticule(canvas, f);

    // Parents first, so every child lies on top of the sub-grid it refines.
    // Depths from ntv2's tree: a cycle of PARENT names has a root like any other chain.
    const std::vector<int> depth = buildSubGridTree(grid->pSubGrids, count).depth;
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps sub-grids of equal depth in table order, so overlaps between them come
    // out the same each time.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return depth[static_cast<std::size_t>(a)] < depth[static_cast<std::size_t>(b)];
    });
    // Fates are looked up by table index, so a list of any other length is ignored as a whole and
    // the outlines stay plain.
    const bool withFates = plan != nullptr && static_cast<int>(plan->fates.size()) == count;
    for (int i : order) {
        const SubGridInfo& g = grid->pSubGrids[i];
        const Rect r = rectOf(f, g.N_LAT, g.S_LAT, g.E_LONG, g.W_LONG);
        Stroke outline{kOutlineColour, 1.0, false};
        if (withFates) {
            const SubGridFate fate = plan->fates[static_cast<std::size_t>(i)];
            outline.colour = fateColour(fate);
            outline.dashed = fate == SubGridFate::Replaced;
            if (fate != SubGridFate::Dropped && fate != SubGridFate::Replaced)
                outline.width = 1.6;
        }
        // The shade is nearly transparent and adds up: a sub-grid inside a child of a root lies
        // under three layers and looks darkest.
        canvas.rectangle(r.x, r.y, r.w, r.h, outline, &kShade);
    }
    // Names and marks over all rectangles, where they fit.
    for (int i : order) {
        const SubGridInfo& g = grid->pSubGrids[i];
        const Rect r = rectOf(f, g.N_LAT, g.S_LAT, g.E_LONG, g.W_LONG);
        drawSubGridLabel(canvas, r.x, r.y, r.w, r.h, g.SUB_NAME,
                         withFates ? plan->fates[static_cast<std::size_t>(i)] : SubGridFate::Dropped);
    }
    if (scene.highlighted >= 0 && scene.highlighted < count) {
        const SubGridInfo& g = grid->pSubGrids[scene.highlighted];
        const Rect r = rectOf(f, g.N_LAT, g.S_LAT, g.E_LONG, g.W_LONG);
        // A frame just outside the sub-grid's own outline, which keeps its fate's colour.
        canvas.rectangle(r.x - kSelectionGap, r.y - kSelectionGap, r.w + 2 * kSelectionGap,
                         r.h + 2 * kSelectionGap, Stroke{kHighlightColour, 2.0, false}, nullptr);
    }

    if (plan != nullptr) {
        const PlanLimits& t = plan->typed;
        const Rect typed = rectOf(f, std::max(t.north, t.south), std::min(t.north, t.south),
                                  std::min(t.east, t.west), std::max(t.east, t.west));
        // The snapped limits are drawn only for a plan with result 0, and before the dashed typed
        // ones, so both can be seen where they coincide.
        if (plan->result == 0) {
            const PlanLimits& s = plan->snapped;
            const Rect snapped = rectOf(f, s.north, s.south, s.east, s.west);
            canvas.rectangle(snapped.x, snapped.y, snapped.w, snapped.h,
                             Stroke{kSnappedColour, 2.0, false}, nullptr);
        }
        canvas.rectangle(typed.x, typed.y, typed.w, typed.h, Stroke{kTypedColour, 1.4, true},
                         nullptr);
        if (scene.location) {
            const Colour point = kTypedColour;
            canvas.circle(f.x(eastDegrees(scene.locationLongitude)),
                          f.y(northDegrees(scene.locationLatitude)), 3.5,
                          Stroke{kBackground, 1.0, false}, &point);
        }
        if (plan->result != 0)
            canvas.text(f.left, 14.0, "nothing to extract: " + plan->reason,
                        TextStyle{kSnappedColour, 11.0, TextAnchor::Start, true});

        // The legend: what the outlines mean.
        double x = kMarginLeft;
        const double y = height - 8.0;
        // Replaced has no entry of its own, since its colour is the same as that of Dropped.
        for (SubGridFate fate : {SubGridFate::Kept, SubGridFate::Clipped, SubGridFate::Promoted,
                                 SubGridFate::Dropped}) {
            drawLegendItem(canvas, x, y, Stroke{fateColour(fate), 1.6, false}, &kShade,
                           fateText(fate, false));
        }
        drawLegendItem(canvas, x, y, Stroke{kTypedColour, 1.4, true}, nullptr,
                       scene.location ? "square" : "as typed");
        drawLegendItem(canvas, x, y, Stroke{kSnappedColour, 2.0, false}, nullptr, "as snapped");
        // The same test as for the frame above, so the legend explains a selection only when one
        // was drawn.
        if (scene.highlighted >= 0 && scene.highlighted < count)
            drawLegendItem(canvas, x, y, Stroke{kHighlightColour, 2.0, false}, nullptr,
                           "selected");
    } else if (count == 0) {
        canvas.text(f.left, 14.0, "no grid open",
                    TextStyle{kLabelColour, 11.0, TextAnchor::Start, true});
    }
    canvas.end();
}
