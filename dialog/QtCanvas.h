// The picture's canvas in the dialog: each drawing operation through a QPainter, so the
// preview shows the very picture tessel-cli writes as SVG.
#pragma once

#include "DrawingCanvas.h"

class QPainter;

class CQtCanvas : public DrawingCanvas {
public:
    explicit CQtCanvas(QPainter& painter) : m_painter(painter) {}

    void begin(double width, double height, Colour background) override;
    void rectangle(double x, double y, double width, double height, const Stroke& stroke,
                   const Colour* fill) override;
    void line(double x1, double y1, double x2, double y2, const Stroke& stroke) override;
    void circle(double cx, double cy, double radius, const Stroke& stroke,
                const Colour* fill) override;
    void text(double x, double y, const std::string& utf8, const TextStyle& style) override;
    // One QImage stretched over the box, each node a block of pixels (no smoothing).
    void image(double x, double y, double width, double height, int columns, int rows,
               const std::vector<Colour>& pixels) override;
    void end() override;

private:
    void Use(const Stroke& stroke, const Colour* fill);
    QPainter& m_painter;
    bool m_bHavePaint = false; // the painter holds the pen and brush of these two
    Stroke m_lastStroke;
    bool m_bLastFill = false;
    Colour m_lastFill;
};
