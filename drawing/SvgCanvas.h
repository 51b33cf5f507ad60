// A DrawingCanvas that writes an SVG 1.1 document. Numbers are written without the C
// library's locale, so the document is the same whatever locale a front end runs in.
#pragma once

#include "DrawingCanvas.h"

#include <functional>
#include <string>

class SvgCanvas : public DrawingCanvas {
public:
    SvgCanvas() = default;
    // Hands the document to sink in pieces as it grows, the last at end(): a picture of
    // 100,000 sub-grids is then never held whole. document() holds only the unsent rest.
    explicit SvgCanvas(std::function<void(const std::string&)> sink) : m_sink(std::move(sink)) {}

    void begin(double width, double height, Colour background) override;
    void rectangle(double x, double y, double width, double height, const Stroke& stroke,
                   const Colour* fill) override;
    void line(double x1, double y1, double x2, double y2, const Stroke& stroke) override;
    void circle(double cx, double cy, double radius, const Stroke& stroke,
                const Colour* fill) override;
    void text(double x, double y, const std::string& utf8, const TextStyle& style) override;
    void end() override;
    // A PNG embedded as a data address.
    void image(double x, double y, double width, double height, int columns, int rows,
               const std::vector<Colour>& pixels) override;

    // The document, complete once end() has run; lines end in LF.
    const std::string& document() const { return m_document; }

private:
    void number(double value);
    void attribute(const char* name, double value);
    void paint(const Stroke& stroke, const Colour* fill);
    // Hands the document so far to the sink once it is large (always when last is set).
    void pass(bool last = false);

    std::string m_document;
    std::function<void(const std::string&)> m_sink;
};

// Writes an SVG document to path as bytes. Returns 0, 9 when the file cannot be created,
// 15 when a write or the close fails.
int writeSvgFile(const std::string& path, const std::string& document);
