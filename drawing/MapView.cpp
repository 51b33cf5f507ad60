/*
 * Converts between degrees and pixels and moves the view, all from one state: the centre in
 * degrees, the scale in pixels per degree of latitude, and the shrink applied to longitudes. x and
 * y turn degrees into pixels, longitudeAt and latitudeAt are their exact inverses, and zooming,
 * panning and visible() are built on these. Only fit changes the shrink; the scale is held within
 * fixed limits whenever fit or a zoom changes it.
 */
#include "MapView.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kFitPad = 0.06;      // room around a fitted box, of its span
constexpr double kLeastScale = 0.5;   // pixels per degree: the earth in a few hundred pixels
constexpr double kLargestScale = 216000.0; // 60 pixels per second of arc: labels a second apart
constexpr double kLeastSpan = 1.0 / 36000.0; // a fitted box of at least a tenth of a second
} // namespace

double MapView::plotWidth() const {
    // At least 10 pixels, so a picture smaller than its margins still gives fit a positive scale.
    return std::max(m_width - kMarginLeft - kMarginRight, 10.0);
}

double MapView::plotHeight() const {
    return std::max(m_height - kMarginTop - kMarginBottom, 10.0);
}

bool MapView::inPlot(double px, double py) const {
    return px >= plotLeft() && px <= plotLeft() + plotWidth() && py >= plotTop() &&
           py <= plotTop() + plotHeight();
}

double MapView::centreX() const {
    return std::floor(plotLeft() + plotWidth() / 2.0);
}

double MapView::centreY() const {
    return std::floor(plotTop() + plotHeight() / 2.0);
}

void MapView::setSize(double width, double height) {
    m_width = std::max(width, 1.0);
    m_height = std::max(height, 1.0);
}

void MapView::clampScale() {
    m_scale = std::clamp(m_scale, kLeastScale, kLargestScale);
}

void MapView::fit(const GeoBox& box) {
    double west = std::min(box.west, box.east), east = std::max(box.west, box.east);
    double south = std::min(box.south, box.north), north = std::max(box.south, box.north);
    const double spanX = std::max(east - west, kLeastSpan);
    const double spanY = std::max(north - south, kLeastSpan);
    m_centreLongitude = (west + east) / 2.0;
    m_centreLatitude = std::clamp((south + north) / 2.0, -90.0, 90.0);
    // The floor of 0.05, reached near latitude 87.1, keeps the horizontal scale from falling to
    // zero at a pole, where it is a divisor.
    m_shrink = std::max(std::cos(m_centreLatitude * kPi / 180.0), 0.05);
    const double padded = 1.0 + 2.0 * kFitPad;
    // The tighter direction decides. At the default size the plot is 536 by 378 pixels, so a box
    // of 1 by 1 degree at the equator gets min(478.6, 337.5) = 337.5 pixels per degree.
    m_scale = std::min(plotWidth() / (spanX * padded * m_shrink), plotHeight() / (spanY * padded));
    clampScale();
}

void MapView::zoomAt(double px, double py, double factor) {
    // Zero, negative, NaN and infinite factors leave the view untouched.
    if (!(factor > 0.0) || !std::isfinite(factor))
        return;
    const double lon = longitudeAt(px), lat = latitudeAt(py);
    m_scale *= factor;
    clampScale();
    // The point that was under (px, py) is put back there.
    m_centreLongitude += lon - longitudeAt(px);
    // Measured after clamping, so a zoom stopped by a limit shifts nothing. At 100 pixels per
    // degree, a point 100 pixels above the centre is 1 degree away; doubling the scale makes that
    // 0.5, and the centre moves north by the other 0.5.
    m_centreLatitude += lat - latitudeAt(py);
}

void MapView::zoom(double factor) {
    zoomAt(centreX(), centreY(), factor);
}

void MapView::pan(double dx, double dy) {
    // Dragging right brings western ground into view, so the centre goes west: 50 pixels at 100
    // per degree is half a degree. Pixel rows grow downwards, hence the opposite sign for
    // latitude.
    m_centreLongitude -= dx / pixelsPerDegreeX();
    m_centreLatitude += dy / pixelsPerDegreeY();
}

void MapView::centreOn(double longitude, double latitude) {
    m_centreLongitude = longitude;
    m_centreLatitude = latitude;
}

double MapView::x(double longitude) const {
    return centreX() + (longitude - m_centreLongitude) * pixelsPerDegreeX();
}

double MapView::y(double latitude) const {
    return centreY() - (latitude - m_centreLatitude) * pixelsPerDegreeY();
}

double MapView::longitudeAt(double px) const {
    return m_centreLongitude + (px - centreX()) / pixelsPerDegreeX();
}

double MapView::latitudeAt(double py) const {
    return m_centreLatitude - (py - centreY()) / pixelsPerDegreeY();
}

GeoBox MapView::visible() const {
    GeoBox box;
    box.west = longitudeAt(plotLeft());
    box.east = longitudeAt(plotLeft() + plotWidth());
    box.north = latitudeAt(plotTop());
    box.south = latitudeAt(plotTop() + plotHeight());
    return box;
}
