// A canvas that keeps what was drawn, for tests to look at.
#pragma once

#include "DrawingCanvas.h"

#include <optional>
#include <string>
#include <vector>

// Keeps a picture as a list of plain records, so a test can check positions, colours and order
// without an image. Each drawing call appends one record, so the order of items is the order
// drawn. Starting a picture empties the list but not the begun and ended counters, so one canvas
// can be drawn on repeatedly while only the latest picture's items remain.
struct DrawnItem {
    enum Kind { Rectangle, Line, Circle, Text } kind;
    double x = 0, y = 0, w = 0, h = 0; // line: x,y to w,h; circle: centre and radius in w
    Stroke stroke;
    std::optional<Colour> fill;
    std::string text;
    TextStyle style;
};

class RecordingCanvas : public DrawingCanvas {
public:
    void begin(double width, double height, Colour) override {
        m_width = width, m_height = height;
        items.clear();
        ++begun;
    }
    void rectangle(double x, double y, double w, double h, const Stroke& stroke,
                   const Colour* fill) override {
        DrawnItem item{DrawnItem::Rectangle, x, y, w, h, stroke, {}, {}, {}};
        // The colour is copied out of the pointer, so a record stays valid after the caller's
        // colour is gone.
        if (fill != nullptr)
            item.fill = *fill;
        items.push_back(item);
    }
    void line(double x1, double y1, double x2, double y2, const Stroke& stroke) override {
        items.push_back({DrawnItem::Line, x1, y1, x2, y2, stroke, {}, {}, {}});
    }
    void circle(double cx, double cy, double r, const Stroke& stroke, const Colour* fill) override {
        // The radius goes into both w and h.
        DrawnItem item{DrawnItem::Circle, cx, cy, r, r, stroke, {}, {}, {}};
        if (fill != nullptr)
            item.fill = *fill;
        items.push_back(item);
    }
    void text(double x, double y, const std::string& utf8, const TextStyle& style) override {
        items.push_back({DrawnItem::Text, x, y, 0, 0, {}, {}, utf8, style});
    }
    void end() override { ++ended; }

    std::vector<DrawnItem> items;
    int begun = 0, ended = 0;
    double m_width = 0, m_height = 0;
};
