#include "QtCanvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

namespace {
QColor qtColour(const Colour& c) {
    return QColor(c.red, c.green, c.blue, c.alpha);
}
} // namespace

void CQtCanvas::Use(const Stroke& stroke, const Colour* fill) {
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
    m_painter.setRenderHint(QPainter::Antialiasing, true);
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
    m_painter.drawEllipse(QPointF(cx, cy), radius, radius);
}

void CQtCanvas::text(double x, double y, const std::string& utf8, const TextStyle& style) {
    QFont font = m_painter.font();
    font.setPixelSize(qMax(1, qRound(style.size)));
    font.setBold(style.bold);
    m_painter.setFont(font);
    m_painter.setPen(qtColour(style.colour));
    const QString text = QString::fromStdString(utf8);
    double left = x;
    if (style.anchor != TextAnchor::Start) {
        const double width = QFontMetricsF(font).horizontalAdvance(text);
        left -= style.anchor == TextAnchor::Middle ? width / 2.0 : width;
    }
    m_painter.drawText(QPointF(left, y), text);
}

void CQtCanvas::end() {
    m_painter.restore();
}
