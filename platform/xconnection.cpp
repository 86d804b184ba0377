/*
 * Reads pixels, window positions and stacking from the X server over a private xcb connection. The
 * constructor picks the screen that the display name selects; root(), screenRect() and read() rely
 * on it, and isConnected() is true when both connection and screen are there. read() does the most
 * work: it fetches an image, finds the visual and the pixel size that describe its bits, and
 * converts them to RGB32. Requests wait for their replies, and a missing reply becomes an empty,
 * null or false result.
 */
#include "platform/xconnection.h"

#include <QByteArray>
#include <cstdlib>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace platform {

namespace {

// How to take one pixel's red, green and blue out of a true-colour visual's bits.
struct Channel
{
    int shift = 0;
    uint32_t max = 0;

    explicit Channel(uint32_t mask)
    {
        if (!mask)
            return;
        // Shifts out the zeros below the mask: 0xf800 gives shift 11 and max 31. An empty mask
        // must return earlier, since this loop would not end on it.
        while (!(mask & 1u))
            mask >>= 1, ++shift;
        max = mask;
    }
    // Scales to 0..255, rounding down: 16 of 31 becomes 4080 / 31 = 131. With max 0 it gives 0
    // instead of dividing by zero.
    int value(uint32_t pixel) const { return max ? int(((pixel >> shift) & max) * 255u / max) : 0; }
};

} // namespace

struct XConnection::Private
{
    xcb_connection_t *connection = nullptr;
    const xcb_screen_t *screen = nullptr;

    // Looks through the visuals of all screens and depths. The result points into the setup data
    // that the connection owns, so it is valid until the disconnect.
    const xcb_visualtype_t *visual(xcb_visualid_t id) const
    {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (; screens.rem; xcb_screen_next(&screens)) {
            xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screens.data);
            for (; depths.rem; xcb_depth_next(&depths)) {
                xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(depths.data);
                for (; v.rem; xcb_visualtype_next(&v))
                    if (v.data->visual_id == id)
                        return v.data;
            }
        }
        return nullptr;
    }

    // Storage size is not depth: pixels of depth 24 often take 32 bits. An unlisted depth gives 0,
    // which read() turns down.
    int bitsPerPixel(uint8_t depth) const
    {
        xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(xcb_get_setup(connection));
        for (; it.rem; xcb_format_next(&it))
            if (it.data->depth == depth)
                return it.data->bits_per_pixel;
        return 0;
    }
};

XConnection::XConnection()
    : d(std::make_unique<Private>())
{
    int screenNumber = 0;
    d->connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(d->connection))
        return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(d->connection));
    for (int i = 0; it.rem && i < screenNumber; ++i)
        xcb_screen_next(&it);
    if (it.rem)
        d->screen = it.data;
}

XConnection::~XConnection()
{
    xcb_disconnect(d->connection);
}

bool XConnection::isConnected() const
{
    return !xcb_connection_has_error(d->connection) && d->screen;
}

// Stays owned by this object: callers must not disconnect it or keep it longer.
xcb_connection_t *XConnection::connection() const
{
    return d->connection;
}

uint32_t XConnection::root() const
{
    return d->screen ? d->screen->root : 0;
}

// The size comes from the setup data received on connecting, so a later change of resolution is
// not seen here.
QRect XConnection::screenRect() const
{
    return d->screen ? QRect(0, 0, d->screen->width_in_pixels, d->screen->height_in_pixels)
                     : QRect();
}

bool XConnection::hasCompositingManager() const
{
    xcb_connection_t *c = d->connection;
    int screenNumber = 0;
    // Finds the screen's index by walking to the same setup entry, as the selection name ends in
    // it: _NET_WM_CM_S0 for the first screen.
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
         it.rem && it.data != d->screen; xcb_screen_next(&it))
        ++screenNumber;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
    // The 1 asks for an existing atom only: if no client ever made the name, nobody can own the
    // selection.
    XReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.constData()), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    XReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr));
    return owner && owner->owner != XCB_NONE;
}

bool XConnection::isViewable(uint32_t window) const
{
    XReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        d->connection, xcb_get_window_attributes(d->connection, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool XConnection::isRootless() const
{
    // One pixel is enough to tell. Since read() also gives null without a connection, check
    // isConnected() first.
    return read(root(), QRect(0, 0, 1, 1)).isNull();
}

std::optional<QPoint> XConnection::translate(uint32_t from, uint32_t to, QPoint point) const
{
    // Coordinates travel as signed 16-bit numbers, so the point must lie within -32768 to 32767.
    XReply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
        d->connection,
        xcb_translate_coordinates(d->connection, from, to, int16_t(point.x()), int16_t(point.y())),
        nullptr));
    if (!reply)
        return std::nullopt;
    return QPoint(reply->dst_x, reply->dst_y);
}

QRegion XConnection::shape(uint32_t window) const
{
    XReply<xcb_shape_get_rectangles_reply_t> reply(xcb_shape_get_rectangles_reply(
        d->connection, xcb_shape_get_rectangles(d->connection, window, XCB_SHAPE_SK_BOUNDING),
        nullptr));
    QRegion region;
    if (!reply)
        return region;
    const xcb_rectangle_t *rects = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i)
        region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    return region;
}

QRegion XConnection::windowsAbove(uint32_t window, uint32_t except) const
{
    // The window's own frame or itself: the child of the root that holds it.
    xcb_window_t topLevel = window;
    // Climbs from parent to parent until the next one is the root. The root itself has no parent,
    // which ends the loop too.
    for (;;) {
        XReply<xcb_query_tree_reply_t> up(
            xcb_query_tree_reply(d->connection, xcb_query_tree(d->connection, topLevel), nullptr));
        if (!up)
            return {};
        if (up->parent == root() || up->parent == XCB_NONE)
            break;
        topLevel = up->parent;
    }
    XReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(d->connection, xcb_query_tree(d->connection, root()), nullptr));
    if (!tree)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // Children come from the bottom of the stack to its top.
    int at = 0;
    while (at < count && children[at] != topLevel)
        ++at;
    QRegion above;
    // Starts one past the window. If it was not found, at is already count and the region stays
    // empty.
    for (++at; at < count; ++at) {
        if (children[at] == except)
            continue;
        XReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            d->connection, xcb_get_window_attributes(d->connection, children[at]), nullptr));
        XReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
            d->connection, xcb_get_geometry(d->connection, children[at]), nullptr));
        // Input-only windows draw nothing, so they cover nothing. Geometry gives the outer corner
        // but the size without the border: 100 wide with a border of 2 covers 104.
        if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE
            && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
            above += QRect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                           geometry->height + 2 * geometry->border_width);
    }
    return above;
}

QImage XConnection::read(uint32_t drawable, const QRect &rect) const
{
    if (!isConnected() || rect.isEmpty())
        return {};
    xcb_generic_error_t *error = nullptr;
    // The server refuses, among other cases, a window that is not viewable or a rectangle reaching
    // off the screen; the reply is then null. ~0u asks for all colour planes.
    XReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        d->connection,
        xcb_get_image(d->connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(rect.x()),
                      int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height()), ~0u),
        &error));
    std::free(error);
    if (!reply)
        return {};
    // Pixmaps have no visual and report 0, so the root's visual stands in.
    const xcb_visualtype_t *visual
        = d->visual(reply->visual ? reply->visual : d->screen->root_visual);
    const int bpp = d->bitsPerPixel(reply->depth);
    if (!visual
        || (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR
            && visual->_class != XCB_VISUAL_CLASS_DIRECT_COLOR)
        || (bpp != 16 && bpp != 32))
        return {};
    // Scan lines are padded to 32 bits.
    const int stride = (rect.width() * bpp + 31) / 32 * 4;
    // For example, 3 pixels of 16 bits fill 6 bytes but a line of 8. Data shorter than all lines
    // together would be read past its end below.
    if (xcb_get_image_data_length(reply.get()) < stride * rect.height())
        return {};

    const uint8_t *data = xcb_get_image_data(reply.get());
    const bool lsbFirst
        = xcb_get_setup(d->connection)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    const Channel red(visual->red_mask), green(visual->green_mask), blue(visual->blue_mask);
    // These masks and this byte order match QRgb in little-endian memory, so whole lines can be
    // copied.
    const bool common = bpp == 32 && lsbFirst && visual->red_mask == 0xff0000u
        && visual->green_mask == 0xff00u && visual->blue_mask == 0xffu;
    QImage image(rect.size(), QImage::Format_RGB32);
    for (int y = 0; y < rect.height(); ++y) {
        const uint8_t *in = data + y * stride;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        if (common) {
            std::memcpy(out, in, size_t(rect.width()) * 4);
            // The fourth byte carries no defined alpha, so it is forced to opaque.
            for (int x = 0; x < rect.width(); ++x)
                out[x] |= 0xff000000u;
            continue;
        }
        for (int x = 0; x < rect.width(); ++x) {
            const uint8_t *p = in + x * bpp / 8;
            uint32_t pixel = 0;
            // Builds the number from the server's byte order: for 16 bits sent high byte first,
            // p[0] is shifted by 8 and p[1] by 0.
            for (int byte = 0; byte < bpp / 8; ++byte)
                pixel |= uint32_t(p[byte]) << (8 * (lsbFirst ? byte : bpp / 8 - 1 - byte));
            out[x] = qRgb(red.value(pixel), green.value(pixel), blue.value(pixel));
        }
    }
    return image;
}

} // namespace platform
