// The map in the Qt dialog: paints drawGridMap() through CQtCanvas and forwards the pointer,
// the wheel and the keys to CMapModel, which decides what they do.
#pragma once

#include "DrawingCanvas.h"
#include "MapModel.h"

#include <QWidget>

#include <functional>

class CMapWidget : public QWidget {
    Q_OBJECT
public:
    CMapWidget(CMapModel& map, const PreviewState& state, QWidget* parent);
    QSize sizeHint() const override { return QSize(640, 440); }
    // Drawn under the sub-grids (the shading layer), or nothing.
    std::function<void(DrawingCanvas&, const MapView&)> m_fnUnderlay;
    // Drawn over the map (the shading's scale), or nothing.
    std::function<void(DrawingCanvas&, const MapView&)> m_fnOverlay;
    // Repaints and tells the status when the map's state moved on.
    void Follow();

signals:
    void statusChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    CMapModel& m_map;
    const PreviewState& m_state;
    unsigned m_nPainted = ~0u;
};
