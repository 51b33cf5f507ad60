/*
 * Carries out the canvas operations on a QPainter that it borrows and does not own. begin() saves
 * the painter's state and end() restores it, so the two must come as a pair around the drawing.
 * Outlined shapes go through Use(), which remembers the pen and brush last set and skips setting
 * them again. Anything that changes the pen another way, as text() does, has to clear that memory.
 */
#include "QtCanvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPen>

namespace {
QColor qtColour(const Colour& c) {
    return QColor(c.red, c.green, c.blue, c.alpha);
}

bool sameColour(const Colour& a, const Colour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}
} // namespace

// A null fill means no brush and differs from any colour. After one, m_lastFill still holds an
// older colour; m_bLastFill keeps it from being compared.
void CQtCanvas::Use(const Stroke& stroke, const Colour* fill) {
    // Thousands of rectangles often share one stroke and fill: set them only on a change.
    const bool same = m_bHavePaint && stroke.width == m_lastStroke.width &&
                      stroke.dashed == m_lastStroke.dashed &&
                      sameColour(stroke.colour, m_lastStroke.colour) &&
                      (fill != nullptr) == m_bLastFill &&
                      (fill == nullptr || sameColour(*fill, m_lastFill));
    if (same)
        return;
    m_bHavePaint = true;
    m_lastStroke = stroke;
    m_bLastFill = fill != nullptr;
    if (fill != nullptr)
        m_lastFill = *fill;
    // Qt draws a pen of width 0 as a hairline, so no outline needs NoPen instead. Qt counts dashes
    // in pen widths, and the division undoes that: at width 2 the pattern is 2.5 and 1.5, which
    // gives dashes of 5 and gaps of 3 units again.
    if (stroke.width > 0.0) {
        QPen pen(qtColour(stroke.colour), stroke.width);
        pen.setJoinStyle(Qt::MiterJoin);
        if (stroke.dashed)
            pen.setDashPattern({5.0 / stroke.width, 3.0 / stroke.width});
        m_painter.setPen(pen);
    } else {
        m_painter.setPen(Qt::NoPen);
    }
    m_painter.setBrush(fill != nullptr ? QBrush(qtColour(*fill)) : QBrush(Qt::NoBrush));
}

void CQtCanvas::begin(double width, double height, Colour background) {
    m_painter.save();
    // The painter may come with any pen and brush, so what an earlier picture left remembered no
    // longer counts.
    m_bHavePaint = false;
    // Rectangles and graticule lines run along the axes: drawn without antialiasing they stay
    // sharp and 10,000 of them cost a fraction; circles and text are smoothed.
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_painter.fillRect(QRectF(0, 0, width, height), qtColour(background));
}

void CQtCanvas::rectangle(double x, double y, double width, double height, const Stroke& stroke,
                          const Colour* fill) {
    Use(stroke, fill);
    m_painter.drawRect(QRectF(x, y, width, height));
}

void CQtCanvas::line(double x1, double y1, double x2, double y2, const Stroke& stroke) {
    Use(stroke, nullptr);
    m_painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void CQtCanvas::circle(double cx, double cy, double radius, const Stroke& stroke,
                       const Colour* fill) {
    Use(stroke, fill);
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.drawEllipse(QPointF(cx, cy), radius, radius);
    // Back to the setting of begin(), or the rectangles and lines that follow would be smoothed
    // too.
    m_painter.setRenderHint(QPainter::Antialiasing, false);
}

void CQtCanvas::text(double x, double y, const std::string& utf8, const TextStyle& style) {
    QFont font = m_painter.font();
    // A pixel size must be above zero: a size of 0.3 rounds to 0 and is raised to 1.
    font.setPixelSize(qMax(1, qRound(style.size)));
    font.setBold(style.bold);
    m_painter.setFont(font);
    m_painter.setPen(qtColour(style.colour));
    m_bHavePaint = false; // the pen is the text's now
    const QString text = QString::fromStdString(utf8);
    double left = x;
    // drawText() starts at the left end of the baseline. A text 40 wide anchored at x = 100 starts
    // at 80 for the middle anchor and at 60 for the end one.
    if (style.anchor != TextAnchor::Start) {
        const double width = QFontMetricsF(font).horizontalAdvance(text);
        left -= style.anchor == TextAnchor::Middle ? width / 2.0 : width;
    }
    m_painter.drawText(QPointF(left, y), text);
}

// Draws nothing when the raster is empty or has fewer pixels than columns times rows; surplus
// pixels are ignored. The pixels are read row by row, the top row first.
void CQtCanvas::image(double x, double y, double width, double height, int columns, int rows,
                      const std::vector<Colour>& pixels) {
    if (columns <= 0 || rows <= 0 ||
        pixels.size() < static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows))
        return;
    QImage raster(columns, rows, QImage::Format_ARGB32);
    for (int r = 0; r < rows; ++r) {
        // Format_ARGB32 holds one QRgb per pixel, so a row can be written as an array of them.
        auto* line = reinterpret_cast<QRgb*>(raster.scanLine(r));
        const Colour* from = &pixels[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns)];
        for (int c = 0; c < columns; ++c)
            line[c] = qRgba(from[c].red, from[c].green, from[c].blue, from[c].alpha);
    }
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_painter.drawImage(QRectF(x, y, width, height), raster);
}

void CQtCanvas::end() {
    m_painter.restore();
}
