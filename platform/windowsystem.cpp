/*
 * Bridges Qt and the X server: picks Qt's platform plugin through the environment, reads the
 * pointer and limits where a window takes input. setInputShape() scales its region with
 * devicePixels() first, because the server counts device pixels. Without an X11 application it
 * does nothing.
 */
#include "platform/windowsystem.h"

#include <QByteArray>
#include <QCursor>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace platform {

void preferX11()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    qputenv("QT_QPA_PLATFORM", QByteArray("xcb"));
}

QPoint pointerPosition()
{
    return QCursor::pos();
}

QRegion devicePixels(const QRegion &region, qreal ratio)
{
    if (ratio == 1.0)
        return region;
    QRegion result;
    for (const QRect &rect : region) {
        // At ratio 1.5 the pixel (1, 1) spans 1.5 to 3.0, which widens to the 2 x 2 rectangle at
        // (1, 1).
        const QRectF r(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio);
        result += r.toAlignedRect();
    }
    return result;
}

void setInputShape(QWidget *window, const QRegion &region)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    // winId() creates the native window, without which windowHandle() may be null.
    window->winId();
    const QWindow *handle = window->windowHandle();
    if (!handle)
        return;
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect &rect : devicePixels(region, handle->devicePixelRatio()))
        rectangles.push_back({ int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()),
                               uint16_t(rect.height()) });
    // Replaces the earlier input shape; an empty region leaves no rectangles, so the window takes
    // no pointer input.
    xcb_shape_rectangles(x11->connection(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                         XCB_CLIP_ORDERING_UNSORTED, xcb_window_t(handle->winId()), 0, 0,
                         uint32_t(rectangles.size()), rectangles.data());
}

} // namespace platform
