// Where a window's frame really lies. QWidget::frameGeometry() keeps the frame margins the
// widget learnt around its first show; under X11 the window manager frames a window a moment
// after it is mapped, so those may be none or nonsense, and they stay until the window moves.
// The platform window reads the window manager's margins again each time they change.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

// The margins of a shown window's frame, or none while the window manager has not framed it
// (or there is none, or the window is hidden).
QMargins frameMargins(const QWidget* window);
// The window's frame on the screen, from those margins.
QRect frameOf(const QWidget* window);
// Moves the window so that its frame's top left lies at topLeft. The client's own place is
// set: the window manager takes it as it is, whatever it knows of the frame yet.
void moveFrameTo(QWidget* window, const QPoint& topLeft);
