#include "platform/screencapture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace platform {

namespace {

struct Disconnect
{
    void operator()(xcb_connection_t *c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};

const xcb_screen_t *screenOf(xcb_connection_t *c, int number)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem; ++i, xcb_screen_next(&it))
        if (i == number)
            return it.data;
    return nullptr;
}

int bitsPerPixel(xcb_connection_t *c, uint8_t depth)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup);
    for (; it.rem; xcb_format_next(&it))
        if (it.data->depth == depth)
            return it.data->bits_per_pixel;
    return 0;
}

} // namespace

bool canReadScreen()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void syncWithWindowSystem()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *c = x11->connection();
    std::unique_ptr<xcb_get_input_focus_reply_t, FreeReply> reply(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

QImage readScreenArea(const QRect &area)
{
    int screenNumber = 0;
    Connection c(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(c.get()))
        return {};
    const xcb_screen_t *screen = screenOf(c.get(), screenNumber);
    if (!screen || area.isEmpty())
        return {};
    const QRect visible = area & QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    if (visible.isEmpty())
        return image;

    std::unique_ptr<xcb_get_image_reply_t, FreeReply> reply(xcb_get_image_reply(
        c.get(),
        xcb_get_image(c.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, visible.x(), visible.y(),
                      visible.width(), visible.height(), ~0u),
        nullptr));
    // Only the common 24-bit true-colour layout, least significant byte first, is read.
    if (!reply || bitsPerPixel(c.get(), reply->depth) != 32 || reply->depth < 24
        || xcb_get_setup(c.get())->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return {};
    const int stride = visible.width() * 4;
    if (xcb_get_image_data_length(reply.get()) < stride * visible.height())
        return {};
    const uint8_t *data = xcb_get_image_data(reply.get());
    const QPoint offset = visible.topLeft() - area.topLeft();
    for (int y = 0; y < visible.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(offset.y() + y)) + offset.x();
        std::memcpy(line, data + y * stride, stride);
        for (int x = 0; x < visible.width(); ++x)
            line[x] |= 0xff000000u;
    }
    return image;
}

QImage renderAsShown(QWidget *area, QWidget *overlay)
{
    const qreal ratio = area->devicePixelRatioF();
    QImage image(area->size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    area->render(&painter);
    if (overlay && overlay->isVisible()) {
        const QPoint offset = overlay->mapToGlobal(QPoint()) - area->mapToGlobal(QPoint());
        const QRegion shape
            = overlay->mask().isEmpty() ? QRegion(overlay->rect()) : overlay->mask();
        overlay->render(&painter, offset, shape);
    }
    painter.end();
    image.setDevicePixelRatio(1);
    return image;
}

} // namespace platform
