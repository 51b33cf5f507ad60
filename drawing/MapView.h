// The part of the earth a map shows and how it lies on the picture: zoom, pan and fit, and
// the conversions between pixels and degrees that both the drawing and the pointer use, so a
// click lands where the picture showed it. Equirectangular, longitudes shrunk by the cosine of
// the latitude the view was fitted at (a square on the ground stays near square, and panning
// never changes the shape). Standard C++ only: every view (Qt, Win32) shares it.
#pragma once

// Degrees, east and north positive.
struct GeoBox {
    double west = 0.0;
    double east = 0.0;
    double south = 0.0;
    double north = 0.0;
};

class MapView {
public:
    // Room around the plot for the axis labels (left, bottom) and the caption (top).
    static constexpr double kMarginLeft = 92.0;
    static constexpr double kMarginRight = 12.0;
    static constexpr double kMarginTop = 22.0;
    static constexpr double kMarginBottom = 40.0;

    // The picture's size in pixels; the point at the plot's centre stays where it is.
    void setSize(double width, double height);
    double width() const { return m_width; }
    double height() const { return m_height; }
    // The plot: the picture less its margins.
    double plotLeft() const { return kMarginLeft; }
    double plotTop() const { return kMarginTop; }
    double plotWidth() const;
    double plotHeight() const;
    bool inPlot(double x, double y) const;

    // Shows the whole box with a little room around it.
    void fit(const GeoBox& box);
    // Zooms by factor (above 1: closer) keeping the point under (x, y) where it is.
    void zoomAt(double x, double y, double factor);
    // Zooms about the plot's centre.
    void zoom(double factor);
    // The map follows the pointer by (dx, dy) pixels.
    void pan(double dx, double dy);
    // The point (longitude, latitude) at the plot's centre pixel.
    void centreOn(double longitude, double latitude);
    // The plot's centre pixel (whole pixels, so a point centred there is under the pointer).
    double centreX() const;
    double centreY() const;

    double x(double longitude) const;
    double y(double latitude) const;
    double longitudeAt(double x) const;
    double latitudeAt(double y) const;
    // What the plot shows.
    GeoBox visible() const;
    // Pixels per degree along a meridian and along the parallel of the fit.
    double pixelsPerDegreeY() const { return m_scale; }
    double pixelsPerDegreeX() const { return m_scale * m_shrink; }

private:
    void clampScale();
    double m_width = 640.0;
    double m_height = 440.0;
    double m_centreLongitude = 0.5;
    double m_centreLatitude = 0.5;
    double m_scale = 100.0; // pixels per degree of latitude
    double m_shrink = 1.0;  // cosine of the fitted latitude
};
