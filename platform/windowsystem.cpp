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

void setInputShape(QWidget *window, const QRegion &region)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    window->winId();
    const QWindow *handle = window->windowHandle();
    if (!handle)
        return;
    // In device pixels, every one that a logical pixel of the region touches.
    const qreal ratio = handle->devicePixelRatio();
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect &rect : region) {
        const QRect device
            = QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio).toAlignedRect();
        rectangles.push_back({ int16_t(device.x()), int16_t(device.y()), uint16_t(device.width()),
                               uint16_t(device.height()) });
    }
    xcb_shape_rectangles(x11->connection(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                         XCB_CLIP_ORDERING_UNSORTED, xcb_window_t(handle->winId()), 0, 0,
                         uint32_t(rectangles.size()), rectangles.data());
}

} // namespace platform
