/*
 * Draws a whole grid as one shaded picture with frame labels, a colour bar and a title, and lends
 * its value, colour and unit rules to other drawings through three small functions at the end. The
 * shorter drawShadedGrid opens a reader of its own and passes it to the longer one, which accepts
 * any node source. That one fits a frame around the sub-grids, reads every node for the value
 * range, then samples the nodes again to colour them, parents before children. Reading twice is
 * needed because no colour is known until the range is.
 */
#include "ShadeDrawing.h"

#include "GridDrawing.h"
#include "GridStats.h"
#include "HeaderText.h"
#include "NodeReader.h"
#include "ResultCodes.h"
#include "SignedDegrees.h"
#include "SubGridTree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
// Room in pixels around the plot; the wide right side holds the colour bar and its labels.
constexpr double kLeft = 70, kTop = 40, kRight = 150, kBottom = 40;

// The value a node is coloured by, in the mode's unit; north and west metres per second given.
double nodeValue(const float* v, ShadeMode mode, double north, double west) {
    switch (mode) {
    case ShadeMode::Latitude:
        return v[0];
    case ShadeMode::Longitude:
        return v[1];
    case ShadeMode::Magnitude:
        // Each part is turned into metres before they are combined, because a second of longitude
        // is shorter on the ground than one of latitude away from the equator. Parts of 3 and 4
        // metres give 5.
        return std::hypot(v[0] * north, v[1] * west);
    case ShadeMode::Accuracy:
        return std::hypot(v[2] * north, v[3] * west);
    }
    // Reached only for a value outside the enumeration, since each mode returns above.
    return 0.0;
}

const char* unitText(ShadeMode mode) {
    // The signs named here are those of the stored shifts, which nodeValue passes on unchanged for
    // these two modes.
    switch (mode) {
    case ShadeMode::Latitude:
        return "latitude shift, seconds (+ north)";
    case ShadeMode::Longitude:
        return "longitude shift, seconds (+ west)";
    case ShadeMode::Magnitude:
        return "shift, metres";
    case ShadeMode::Accuracy:
        return "accuracy, metres";
    }
    return "";
}

// t in [0, 1] along five evenly spaced colours.
Colour rampThrough(const Colour (&stops)[5], double t) {
    // Scaled to the four gaps between the stops: 0.6 becomes 2.4, which is 40 percent of the way
    // from stop 2 to stop 3. Callers must keep NaN out, as the clamp lets it through and its
    // conversion to int is undefined.
    t = std::clamp(t, 0.0, 1.0) * 4.0;
    // At t = 1 the index would be 4 and i + 1 would lie past the last stop; held at 3, f becomes 1
    // and gives exactly the last colour.
    const int i = std::min(3, static_cast<int>(t));
    const double f = t - i;
    const auto mix = [f](std::uint8_t a, std::uint8_t b) {
        // Rounds instead of cutting off: halfway from 68 to 59 is 63.5, stored as 64.
        return static_cast<std::uint8_t>(std::lround(a + (b - a) * f));
    };
    return {mix(stops[i].red, stops[i + 1].red), mix(stops[i].green, stops[i + 1].green),
            mix(stops[i].blue, stops[i + 1].blue), 255};
}

// A perceptual ramp from dark blue through green to yellow.
Colour ramp(double t) {
    static const Colour stops[] = {{68, 1, 84, 255},    {59, 82, 139, 255}, {33, 145, 140, 255},
                                   {94, 201, 98, 255},  {253, 231, 37, 255}};
    return rampThrough(stops, t);
}

// Signed values: blue below zero, white at it, red above.
Colour divergingRamp(double t) {
    static const Colour stops[] = {{33, 102, 172, 255}, {146, 197, 222, 255}, {247, 247, 247, 255},
                                   {244, 165, 130, 255}, {178, 24, 43, 255}};
    return rampThrough(stops, t);
}

std::string scaleLabel(double v) {
    char text[32];
    std::snprintf(text, sizeof text, std::fabs(v) >= 100 ? "%.1f" : "%.4f", v);
    return text;
}
} // namespace

// Matches the exact lower-case names; for any other name it returns false and leaves mode as it
// was.
bool shadeModeNamed(const std::string& name, ShadeMode& mode) {
    if (name == "lat")
        mode = ShadeMode::Latitude;
    else if (name == "lon")
        mode = ShadeMode::Longitude;
    else if (name == "magnitude")
        mode = ShadeMode::Magnitude;
    else if (name == "accuracy")
        mode = ShadeMode::Accuracy;
    else
        return false;
    return true;
}

int drawShadedGrid(DrawingCanvas& canvas, const GridFileInfo& grid, ShadeMode mode, double width,
                   double height, std::string& problem) {
    CNodeReader reader(grid, std::size_t{4} << 20);
    if (reader.openCode() != kSuccess) {
        // The reader's own text is preferred, with a general one when it has none.
        problem = reader.openProblem().empty() ? "the grid cannot be opened" : reader.openProblem();
        return reader.openCode();
    }
    return drawShadedGrid(canvas, grid, reader, mode, ShadeScale{}, width, height, problem);
}

int drawShadedGrid(DrawingCanvas& canvas, const GridFileInfo& grid, CNodeSource& reader,
                   ShadeMode mode, const ShadeScale& style, double width, double height,
                   std::string& problem) {
    // Without a table the count is taken as 0, whatever NUM_FILE says, so no loop below touches
    // it.
    const int count = grid.pSubGrids != nullptr ? grid.NUM_FILE : 0;
    // The frame: every sub-grid's nodes with half an interval around them, degrees north/east.
    double south = 90, north = -90, west = 360, east = -360;
    for (int i = 0; i < count; ++i) {
        const SubGridInfo& g = grid.pSubGrids[i];
        // The frame starts inside out (south 90, north -90), so the first sub-grid replaces all
        // four limits. Longitudes are stored positive west, which is why half an interval is added
        // to W_LONG to go further west and taken from E_LONG to go further east.
        south = std::min(south, signedLatitudeDegrees(g.S_LAT - g.LAT_INC / 2));
        north = std::max(north, signedLatitudeDegrees(g.N_LAT + g.LAT_INC / 2));
        west = std::min(west, signedLongitudeDegrees(g.W_LONG + g.LONG_INC / 2));
        east = std::max(east, signedLongitudeDegrees(g.E_LONG - g.LONG_INC / 2));
    }
    // Longitudes are shortened by the cosine of the middle latitude, so ground shapes stay nearly
    // true. Its uses below hold it at 0.1 or more, a limit met near latitude 84.3.
    const double squeeze = std::cos((south + north) / 2 * 3.14159265358979323846 / 180.0);
    const double areaW = width - kLeft - kRight, areaH = height - kTop - kBottom;
    // The tighter direction sets the scale, and 1e-9 stands in for an empty span. In a picture of
    // 900 by 700 the plot is 680 by 620; a frame of 10 by 10 degrees around latitude 60 gets
    // min(136, 62) = 62, so it is 310 pixels wide and starts at x0 = 255.
    const double scale = std::min(areaW / std::max(1e-9, (east - west) * std::max(0.1, squeeze)),
                                  areaH / std::max(1e-9, north - south));
    const double sx = scale * std::max(0.1, squeeze), sy = scale;
    const double x0 = kLeft + (areaW - (east - west) * sx) / 2;
    const double y0 = kTop + (areaH - (north - south) * sy) / 2;
    const auto px = [&](double lon) { return x0 + (lon - west) * sx; };
    const auto py = [&](double lat) { return y0 + (north - lat) * sy; };

    // First pass: the scale's range.
    ValueRange range;
    // Every node counts here, not just those sampled later, so the range does not depend on the
    // picture's size. It also runs before canvas.begin, so a failed read leaves the canvas unused.
    for (int i = 0; i < count; ++i) {
        const SubGridInfo& g = grid.pSubGrids[i];
        const SubGridShape shape = reader.shape(i);
        for (std::int64_t r = 0; r < shape.rows; ++r) {
            const float* row = reader.row(i, r);
            if (row == nullptr) {
                problem = reader.lastProblem();
                return reader.lastError();
            }
            double mn = 0, mw = 0;
            metresPerSecond(grid.MAJOR_F, grid.MINOR_F, g.S_LAT + r * g.LAT_INC, mn, mw);
            for (std::int64_t c = 0; c < shape.columns; ++c)
                range.add(nodeValue(row + c * kNodeValues, mode, mn, mw));
        }
    }
    double low = range.count > 0 ? range.minimum : 0.0;
    double high = range.count > 0 ? range.maximum : 1.0;
    // Makes the range symmetric, so that zero falls on the white middle: -2 to 5 becomes -5 to 5,
    // and 0 maps to 0.5.
    if (style.aroundZero) {
        high = std::max(std::fabs(low), std::fabs(high));
        low = -high;
    }
    // A flat field would divide by zero; with a span of 1 its values all map to the same colour.
    const double span = high > low ? high - low : 1.0;
    // A field of zeros sits at the scale's middle, white.
    const double offset = style.aroundZero && !(high > low) ? 0.5 : 0.0;
    const auto colourOf = [&](double t) { return style.aroundZero ? divergingRamp(t) : ramp(t); };

    canvas.begin(width, height, Colour{255, 255, 255, 255});
    // Parents first, so that each child lies over them.
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<std::size_t>(i)] = i;
    const std::vector<int> depth = buildSubGridTree(grid.pSubGrids, count).depth;
    // The stable sort keeps file order among sub-grids of equal depth, so the result is the same
    // on every run.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return depth[static_cast<std::size_t>(a)] < depth[static_cast<std::size_t>(b)];
    });
    const Stroke outline{Colour{40, 40, 40, 255}, 0.8, false};
    for (int i : order) {
        const SubGridInfo& g = grid.pSubGrids[i];
        const SubGridShape shape = reader.shape(i);
        const double left = px(signedLongitudeDegrees(g.W_LONG + g.LONG_INC / 2));
        const double right = px(signedLongitudeDegrees(g.E_LONG - g.LONG_INC / 2));
        const double top = py(signedLatitudeDegrees(g.N_LAT + g.LAT_INC / 2));
        const double bottom = py(signedLatitudeDegrees(g.S_LAT - g.LAT_INC / 2));
        // No finer than a node per pixel, nor than the sub-grid's own nodes.
        const int columns = static_cast<int>(
            std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(right - left)), 1, shape.columns));
        // 20 node rows over 300 pixels give a raster of 20 rows that the canvas stretches; 1,000
        // node rows give 300. A sub-grid thinner than a pixel still gets one row.
        const int rows = static_cast<int>(
            std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(bottom - top)), 1, shape.rows));
        std::vector<Colour> pixels(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
        // Each raster row takes a node row near the middle of its share. With 10 node rows and 4
        // raster rows, r = 0 to 3 picks 0, 2, 5 and 7 counted from the north, which are nodes 9,
        // 7, 4 and 2.
        for (int r = 0; r < rows; ++r) {
            // Pixel rows from the north; node rows from the south.
            const std::int64_t node = shape.rows - 1 -
                                      std::min<std::int64_t>(shape.rows - 1, (r * shape.rows + shape.rows / (2 * rows)) / rows);
            const float* row = reader.row(i, node);
            if (row == nullptr) {
                problem = reader.lastProblem();
                // The picture has been begun by now, so it is closed before leaving, with the
                // sub-grids drawn so far still in it.
                canvas.end();
                return reader.lastError();
            }
            double mn = 0, mw = 0;
            metresPerSecond(grid.MAJOR_F, grid.MINOR_F, g.S_LAT + node * g.LAT_INC, mn, mw);
            // The same sampling from west to east: at one node per pixel, raster column 0 takes
            // the last node column, the westernmost.
            for (int c = 0; c < columns; ++c) {
                // Pixel columns from the west; node columns from the east.
                const std::int64_t column =
                    shape.columns - 1 -
                    std::min<std::int64_t>(shape.columns - 1, (c * shape.columns + shape.columns / (2 * columns)) / columns);
                const double v = nodeValue(row + column * kNodeValues, mode, mn, mw);
                // Values that are not finite get the style's own colour and never reach the ramp.
                pixels[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) +
                       static_cast<std::size_t>(c)] =
                    std::isfinite(v) ? colourOf((v - low) / span + offset) : style.none;
            }
        }
        canvas.image(left, top, right - left, bottom - top, columns, rows, pixels);
        // Drawn after its own raster but before the children, whose rasters may cover parts of it.
        canvas.rectangle(left, top, right - left, bottom - top, outline, nullptr);
    }
    // Corners of the frame as degree labels.
    const TextStyle small{Colour{60, 60, 60, 255}, 11.0, TextAnchor::Middle, false};
    canvas.text(px(west), height - kBottom / 2, degreeLabel(west, true), small);
    canvas.text(px(east), height - kBottom / 2, degreeLabel(east, true), small);
    TextStyle side = small;
    side.anchor = TextAnchor::End;
    canvas.text(kLeft - 6, py(north) + 4, degreeLabel(north, false), side);
    canvas.text(kLeft - 6, py(south) + 4, degreeLabel(south, false), side);

    // The colour scale, high at the top, with its unit.
    const double barX = width - kRight + 30, barTop = kTop + 20, barH = height - kTop - kBottom - 40;
    constexpr int kSteps = 64;
    // Band 0 takes the colour at 1 - 0.5/64, about 0.99, so the high end is on top. Each band is
    // half a pixel taller than its share, which hides seams between neighbours.
    for (int k = 0; k < kSteps; ++k) {
        const Colour c = colourOf(1.0 - (k + 0.5) / kSteps);
        canvas.rectangle(barX, barTop + barH * k / kSteps, 20, barH / kSteps + 0.5, Stroke{}, &c);
    }
    canvas.rectangle(barX, barTop, 20, barH, outline, nullptr);
    TextStyle label{Colour{30, 30, 30, 255}, 11.0, TextAnchor::Start, false};
    canvas.text(barX + 26, barTop + 4, scaleLabel(high), label);
    // The middle label reads zero when the scale is laid around zero.
    canvas.text(barX + 26, barTop + barH / 2 + 4, scaleLabel((low + high) / 2), label);
    canvas.text(barX + 26, barTop + barH + 4, scaleLabel(low), label);
    TextStyle title{Colour{30, 30, 30, 255}, 12.0, TextAnchor::End, true};
    canvas.text(width - 10, kTop - 10, style.title.empty() ? unitText(mode) : style.title, title);
    // The swatch that explains the colour of missing values appears only when the style has a text
    // for it.
    if (!style.noneText.empty()) {
        const double y = barTop + barH + 22;
        canvas.rectangle(barX, y, 20, 12, outline, &style.none);
        TextStyle note = label;
        note.size = 10.0;
        canvas.text(barX + 26, y + 10, style.noneText, note);
    }
    canvas.end();
    return kSuccess;
}

// Gives other drawings the same value rule, so their colours agree with this picture's. The node
// must have all four values when the mode is Accuracy.
double shadeNodeValue(const float* node, ShadeMode mode, double north, double west) {
    return nodeValue(node, mode, north, west);
}

// Always the sequential ramp; the diverging one is reached only through a style laid around zero.
Colour shadeColour(double t) {
    return ramp(t);
}

const char* shadeUnitText(ShadeMode mode) {
    return unitText(mode);
}
