/*
 * Turns Qt events into calls on the map model and paints what the model then describes. The
 * handlers pass widget coordinates or a key to the model and then call Follow(), which compares
 * the model's revision with the last one seen and asks for a repaint only if they differ. Painting
 * takes a scene from the model and the preview state, hangs the optional callbacks on it and gives
 * it to drawGridMap(). Model and state are held by reference, so both must outlive the widget's
 * use of them.
 */
#include "MapWidget.h"

#include "QtCanvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {
MapButton buttonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::RightButton:
        return MapButton::Right;
    case Qt::MiddleButton:
        return MapButton::Middle;
    default:
        return MapButton::Left;
    }
}

Qt::CursorShape shapeOf(MapCursor cursor) {
    switch (cursor) {
    case MapCursor::Cross:
        return Qt::CrossCursor;
    case MapCursor::Move:
        return Qt::SizeAllCursor;
    case MapCursor::Pan:
        return Qt::ClosedHandCursor;
    case MapCursor::SizeNorthSouth:
        return Qt::SizeVerCursor;
    case MapCursor::SizeEastWest:
        return Qt::SizeHorCursor;
    case MapCursor::SizeNorthEast:
        return Qt::SizeBDiagCursor;
    case MapCursor::SizeNorthWest:
        return Qt::SizeFDiagCursor;
    case MapCursor::Arrow:
        break;
    }
    return Qt::ArrowCursor;
}
} // namespace

CMapWidget::CMapWidget(CMapModel& map, const PreviewState& state, QWidget* parent)
    : QWidget(parent), m_map(map), m_state(state) {
    setObjectName(QStringLiteral("map"));
    setMinimumSize(200, 160);
    // Qt does not erase the background first with this set, so paintEvent() has to cover the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is held, and the model would miss plain
    // hovering.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(QString());
}

void CMapWidget::Follow() {
    if (m_nPainted == m_map.Revision())
        return;
    // Recorded before the signal goes out, so a slot that calls Follow() again returns at once
    // unless the model has changed meanwhile.
    m_nPainted = m_map.Revision();
    setCursor(shapeOf(m_map.Cursor()));
    update();
    emit statusChanged();
}

void CMapWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    CQtCanvas canvas(painter);
    MapScene scene = m_map.Scene(m_state);
    const MapView& view = m_map.View();
    if (m_fnUnderlay) {
        scene.shaded = true;
        scene.underlay = [this, &view](DrawingCanvas& c) { m_fnUnderlay(c, view); };
    }
    if (m_fnOverlay)
        scene.overlay = [this, &view](DrawingCanvas& c) { m_fnOverlay(c, view); };
    drawGridMap(canvas, scene, m_map.View());
}

void CMapWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_map.Resize(width(), height());
    Follow();
}

void CMapWidget::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    m_map.Press(event->position().x(), event->position().y(), buttonOf(event->button()));
    Follow();
}

void CMapWidget::mouseMoveEvent(QMouseEvent* event) {
    m_map.Move(event->position().x(), event->position().y());
    Follow();
}

void CMapWidget::mouseReleaseEvent(QMouseEvent* event) {
    m_map.Release(event->position().x(), event->position().y());
    Follow();
}

void CMapWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends this in place of the second press: the model sees press, release, double click,
    // release.
    if (event->button() == Qt::LeftButton)
        m_map.DoubleClick(event->position().x(), event->position().y());
    Follow();
}

void CMapWidget::wheelEvent(QWheelEvent* event) {
    // A usual wheel step is 120, giving 1.0; a fine device sending 30 gives 0.25. A purely
    // sideways turn gives 0 and is not passed on.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0.0)
        m_map.Wheel(event->position().x(), event->position().y(), notches);
    event->accept();
    Follow();
}

void CMapWidget::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        m_map.Key(MapKey::ZoomIn);
        break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        m_map.Key(MapKey::ZoomOut);
        break;
    case Qt::Key_Left:
        m_map.Key(MapKey::PanLeft);
        break;
    case Qt::Key_Right:
        m_map.Key(MapKey::PanRight);
        break;
    case Qt::Key_Up:
        m_map.Key(MapKey::PanUp);
        break;
    case Qt::Key_Down:
        m_map.Key(MapKey::PanDown);
        break;
    case Qt::Key_Home:
    case Qt::Key_0:
        m_map.Key(MapKey::FitGrid);
        break;
    default:
        // The model was not touched, so there is nothing to follow; the base class lets the key go
        // on to the parent.
        QWidget::keyPressEvent(event);
        return;
    }
    Follow();
}

void CMapWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_map.Leave();
    Follow();
}
