/*
 * Opens an xcb connection of its own and uses it to look up top-level windows by title, place them
 * on the screen and send them a close request. findByTitle() yields the window id that picture()
 * and requestClose() take; those two expect isConnected() to hold already. Questions to the server
 * wait for their reply, and a window that vanishes in between shows up as a null reply.
 */
#include "platform/windowcontrol.h"

#include "platform/screencapture.h"

#include <QRect>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace platform {

namespace {

struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
template<typename T> using Reply = std::unique_ptr<T, FreeReply>;

} // namespace

struct WindowControl::Private
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;

    xcb_atom_t atom(const char *name) const
    {
        // The 0 lets the server create a missing atom, so XCB_ATOM_NONE comes back only when the
        // request fails.
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    QString title(xcb_window_t window) const
    {
        const xcb_atom_t utf8 = atom("UTF8_STRING");
        // Asks for at most 1024 units of 32 bits, so a title is cut at 4096 bytes. A property that
        // is absent or of another type has no value bytes and gives an empty title.
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, atom("_NET_WM_NAME"), utf8, 0, 1024), nullptr));
        if (!reply)
            return {};
        return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())),
                                 xcb_get_property_value_length(reply.get()));
    }
};

WindowControl::WindowControl()
    : d(std::make_unique<Private>())
{
    int screenNumber = 0;
    d->connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect() returns an object even when it fails, so the destructor can disconnect it
    // either way; root then stays 0.
    if (xcb_connection_has_error(d->connection))
        return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(d->connection));
    for (int i = 0; it.rem && i < screenNumber; ++i)
        xcb_screen_next(&it);
    if (it.rem)
        d->root = it.data->root;
}

WindowControl::~WindowControl()
{
    xcb_disconnect(d->connection);
}

bool WindowControl::isConnected() const
{
    return !xcb_connection_has_error(d->connection) && d->root;
}

std::optional<uint32_t> WindowControl::findByTitle(const QString &title) const
{
    if (!isConnected())
        return std::nullopt;
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(d->connection, xcb_query_tree(d->connection, d->root), nullptr));
    if (!tree)
        return std::nullopt;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    // Children come in stacking order from the bottom, so of several viewable windows with this
    // title the lowest is returned.
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            d->connection, xcb_get_window_attributes(d->connection, children[i]), nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
            && d->title(children[i]) == title)
            return children[i];
    }
    return std::nullopt;
}

QImage WindowControl::picture(uint32_t window) const
{
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(d->connection, xcb_get_geometry(d->connection, window), nullptr));
    if (!geometry)
        return {};
    // Geometry is relative to the parent, so the window's own corner (0, 0) is translated to the
    // root to get its place on the screen.
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        d->connection, xcb_translate_coordinates(d->connection, window, d->root, 0, 0), nullptr));
    if (!origin)
        return {};
    return readScreenArea(QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height));
}

bool WindowControl::requestClose(uint32_t window) const
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = d->atom("WM_PROTOCOLS");
    event.data.data32[0] = d->atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server sends the event to the client that created the window.
    xcb_send_event(d->connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    // A positive result means that the request was written out, not that the window has closed.
    return xcb_flush(d->connection) > 0;
}

} // namespace platform
