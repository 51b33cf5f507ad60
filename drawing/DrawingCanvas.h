// The few drawing operations a picture of a grid needs, so that one drawing code path serves
// every output: SVG for scripts (SvgCanvas), QPainter in the dialog. Coordinates are in
// pixels from the top-left corner, y downwards. Standard C++ only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
};

struct Stroke {
    Colour colour;
    double width = 0.0; // 0: no outline
    bool dashed = false;
};

enum class TextAnchor { Start, Middle, End };

struct TextStyle {
    Colour colour;
    double size = 11.0; // pixels
    TextAnchor anchor = TextAnchor::Start;
    bool bold = false;
};

class DrawingCanvas {
public:
    virtual ~DrawingCanvas() = default;
    // Called once before anything else is drawn, with the picture's size.
    virtual void begin(double width, double height, Colour background) = 0;
    virtual void rectangle(double x, double y, double width, double height, const Stroke& stroke,
                           const Colour* fill) = 0;
    virtual void line(double x1, double y1, double x2, double y2, const Stroke& stroke) = 0;
    virtual void circle(double cx, double cy, double radius, const Stroke& stroke,
                        const Colour* fill) = 0;
    // UTF-8 text whose baseline starts, centres or ends at (x, y).
    virtual void text(double x, double y, const std::string& utf8, const TextStyle& style) = 0;
    virtual void end() = 0;
    // A raster of columns x rows pixels (row by row from the top) stretched over the box.
    // A canvas without rasters of its own draws each pixel as a rectangle.
    virtual void image(double x, double y, double width, double height, int columns, int rows,
                       const std::vector<Colour>& pixels) {
        const double w = width / columns, h = height / rows;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                rectangle(x + c * w, y + r * h, w, h, Stroke{},
                          &pixels[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) +
                                  static_cast<std::size_t>(c)]);
    }
};
