/*
 * Colours a grid's nodes by value for a map view that is drawn again and again. Prepare opens a
 * reader and walks the nodes once to find the lowest and highest value. Draw calls it first, then
 * samples the nearest node under each pixel of every sub-grid in sight and hands the canvas one
 * raster per sub-grid. DrawScale paints the colour bar from the same stored range, so it shows 0
 * to 1 until Prepare has succeeded. Reader and range stay in the object between draws and are
 * renewed when the grid's table, count or file name changes.
 */
#include "MapShading.h"

#include "GridStats.h"
#include "ResultCodes.h"
#include "SignedDegrees.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
// 32 MiB (33,554,432 bytes), held for as long as the reader lives, which is across draws.
constexpr std::size_t kCacheBytes = std::size_t{32} << 20;

// Large values give up decimals to keep the label short: 123.456 becomes "123.5", 0.01234 becomes
// "0.0123".
std::string scaleLabel(double v) {
    char text[32];
    std::snprintf(text, sizeof text, std::fabs(v) >= 100 ? "%.1f" : "%.4f", v);
    return text;
}
} // namespace

CMapShading::CMapShading(const GridFileInfo& grid, ShadeMode mode) : m_grid(grid), m_mode(mode) {}

CMapShading::~CMapShading() = default;

int CMapShading::Prepare() {
    // strnlen stops at the array's end, so a name that fills szFileName without a terminating zero
    // is still read within bounds.
    const std::string file(m_grid.szFileName, strnlen(m_grid.szFileName, sizeof m_grid.szFileName));
    if (m_bPrepared && m_pPreparedTable == m_grid.pSubGrids && m_nPreparedCount == m_grid.NUM_FILE &&
        m_strPreparedFile == file)
        return kSuccess;
    // Cleared before the first step that can fail, so after an error the next call starts over
    // instead of trusting a half-found range.
    m_bPrepared = false;
    m_reader = std::make_unique<CNodeReader>(m_grid, kCacheBytes);
    if (m_reader->openCode() != kSuccess) {
        m_problem = "the grid cannot be opened";
        return m_reader->openCode();
    }
    ValueRange range;
    for (int i = 0; m_grid.pSubGrids != nullptr && i < m_grid.NUM_FILE; ++i) {
        const SubGridInfo& g = m_grid.pSubGrids[i];
        const SubGridShape shape = m_reader->shape(i);
        for (std::int64_t r = 0; r < shape.rows; ++r) {
            const float* row = m_reader->row(i, r);
            if (row == nullptr) {
                m_problem = m_reader->lastProblem();
                return m_reader->lastError();
            }
            double north = 0, west = 0;
            // The length of a second depends on the latitude alone, so one conversion serves the
            // whole row.
            metresPerSecond(m_grid.MAJOR_F, m_grid.MINOR_F, g.S_LAT + r * g.LAT_INC, north, west);
            for (std::int64_t c = 0; c < shape.columns; ++c)
                range.add(shadeNodeValue(row + c * kNodeValues, m_mode, north, west));
        }
    }
    // A grid that yields no values gets the range 0 to 1, which keeps the scale and its labels
    // usable.
    m_low = range.count > 0 ? range.minimum : 0.0;
    m_high = range.count > 0 ? range.maximum : 1.0;
    m_pPreparedTable = m_grid.pSubGrids;
    m_nPreparedCount = m_grid.NUM_FILE;
    m_strPreparedFile = file;
    m_bPrepared = true;
    return kSuccess;
}

int CMapShading::Draw(DrawingCanvas& canvas, const MapView& v, const std::vector<int>& order) {
    if (const int code = Prepare(); code != kSuccess)
        return code;
    // When all values are equal the divisor becomes 1, so each node maps to 0, the ramp's first
    // colour, instead of dividing by zero.
    const double span = m_high > m_low ? m_high - m_low : 1.0;
    const double plotRight = v.plotLeft() + v.plotWidth(), plotBottom = v.plotTop() + v.plotHeight();
    for (int i : order) {
        if (i < 0 || i >= m_grid.NUM_FILE)
            continue;
        const SubGridInfo& g = m_grid.pSubGrids[i];
        const SubGridShape shape = m_reader->shape(i);
        // Written as !(x > 0) so that a NaN interval is skipped as well; both intervals are
        // divisors below.
        if (shape.rows <= 0 || shape.columns <= 0 || !(g.LAT_INC > 0) || !(g.LONG_INC > 0))
            continue;
        // Each node's cell: half an interval around it.
        const double left = v.x(signedLongitudeDegrees(g.W_LONG + g.LONG_INC / 2));
        // Stored longitudes grow westwards, so taking half an interval off E_LONG moves this edge
        // further east.
        const double right = v.x(signedLongitudeDegrees(g.E_LONG - g.LONG_INC / 2));
        const double top = v.y(signedLatitudeDegrees(g.N_LAT + g.LAT_INC / 2));
        const double bottom = v.y(signedLatitudeDegrees(g.S_LAT - g.LAT_INC / 2));
        // Both sides must be under a pixel: a strip 0.4 wide and 30 high is still drawn.
        if (right - left < 1.0 && bottom - top < 1.0)
            continue; // its parent's colour stands for it
        // Clipping to the plot bounds the raster by the plot's size, however far the view is
        // zoomed in.
        const double x0 = std::max(left, v.plotLeft()), x1 = std::min(right, plotRight);
        const double y0 = std::max(top, v.plotTop()), y1 = std::min(bottom, plotBottom);
        if (x1 <= x0 || y1 <= y0)
            continue;
        // Rounded up so that no cell is wider than a pixel: 10.2 pixels give 11 columns of about
        // 0.93 each.
        const int columns = std::max(1, static_cast<int>(std::ceil(x1 - x0)));
        const int rows = std::max(1, static_cast<int>(std::ceil(y1 - y0)));
        std::vector<Colour> pixels(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            const double lat = v.latitudeAt(y0 + (r + 0.5) * (y1 - y0) / rows);
            // Takes the node row nearest the pixel's middle. With LAT_INC 300, a latitude 700
            // seconds above S_LAT gives 2.33 and so row 2. The clamp keeps rounding at the outer
            // half interval from stepping past the first or last row.
            const std::int64_t node = std::clamp<std::int64_t>(
                std::llround((lat * kSecondsPerDegree - g.S_LAT) / g.LAT_INC), 0, shape.rows - 1);
            const float* row = m_reader->row(i, node);
            if (row == nullptr) {
                m_problem = m_reader->lastProblem();
                return m_reader->lastError();
            }
            double north = 0, west = 0;
            metresPerSecond(m_grid.MAJOR_F, m_grid.MINOR_F, g.S_LAT + node * g.LAT_INC, north, west);
            for (int c = 0; c < columns; ++c) {
                // The view's longitudes are degrees east and the grid's are seconds west, hence
                // the change of sign. Columns then count from E_LONG westwards.
                const double lonWest =
                    0.0 - v.longitudeAt(x0 + (c + 0.5) * (x1 - x0) / columns) * kSecondsPerDegree;
                const std::int64_t column = std::clamp<std::int64_t>(
                    std::llround((lonWest - g.E_LONG) / g.LONG_INC), 0, shape.columns - 1);
                const double value = shadeNodeValue(row + column * kNodeValues, m_mode, north, west);
                // A value that is not finite becomes a fully transparent pixel; it must not reach
                // the ramp, which converts its argument to an integer.
                pixels[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) +
                       static_cast<std::size_t>(c)] =
                    std::isfinite(value) ? shadeColour((value - m_low) / span) : Colour{0, 0, 0, 0};
            }
        }
        canvas.image(x0, y0, x1 - x0, y1 - y0, columns, rows, pixels);
    }
    return kSuccess;
}

void CMapShading::DrawScale(DrawingCanvas& canvas, const MapView& v) const {
    constexpr double kBarWidth = 14.0, kBarHeight = 120.0, kSteps = 48;
    const double x = v.plotLeft() + v.plotWidth() - kBarWidth - 70.0, top = v.plotTop() + 24.0;
    const Colour white{255, 255, 255, 220};
    canvas.rectangle(x - 130.0, top - 20.0, kBarWidth + 200.0, 16.0, Stroke{}, &white);
    canvas.rectangle(x - 6.0, top - 4.0, kBarWidth + 76.0, kBarHeight + 14.0, Stroke{}, &white);
    // kSteps is a double, so the divisions keep their fractions. Band 0 is coloured at 1 - 0.5/48,
    // about 0.99, which puts the high end at the top; the extra half pixel of height makes
    // neighbouring bands overlap and hides seams.
    for (int k = 0; k < kSteps; ++k) {
        const Colour c = shadeColour(1.0 - (k + 0.5) / kSteps);
        canvas.rectangle(x, top + kBarHeight * k / kSteps, kBarWidth, kBarHeight / kSteps + 0.5,
                         Stroke{}, &c);
    }
    const Stroke outline{Colour{40, 40, 40, 255}, 0.8, false};
    canvas.rectangle(x, top, kBarWidth, kBarHeight, outline, nullptr);
    const TextStyle label{Colour{30, 30, 30, 255}, 10.0, TextAnchor::Start, false};
    canvas.text(x + kBarWidth + 4.0, top + 4.0, scaleLabel(m_high), label);
    canvas.text(x + kBarWidth + 4.0, top + kBarHeight / 2 + 4.0, scaleLabel((m_low + m_high) / 2),
                label);
    canvas.text(x + kBarWidth + 4.0, top + kBarHeight + 4.0, scaleLabel(m_low), label);
    canvas.text(x + kBarWidth + 64.0, top - 8.0, shadeUnitText(m_mode),
                TextStyle{Colour{30, 30, 30, 255}, 10.0, TextAnchor::End, true});
}
