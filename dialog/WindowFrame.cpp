#include "WindowFrame.h"

#include <QWidget>
#include <QWindow>

QMargins frameMargins(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    if (handle == nullptr || !window->isVisible())
        return {};
    const QMargins margins = handle->frameMargins();
    // Read while the window manager was still reparenting the window, they can be negative
    // or larger than the window.
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0 ||
        margins.left() + margins.right() >= window->width() ||
        margins.top() + margins.bottom() >= window->height())
        return {};
    return margins;
}

QRect frameOf(const QWidget* window) {
    return window->geometry().marginsAdded(frameMargins(window));
}

void moveFrameTo(QWidget* window, const QPoint& topLeft) {
    const QMargins margins = frameMargins(window);
    window->setGeometry(QRect(topLeft + QPoint(margins.left(), margins.top()), window->size()));
}
