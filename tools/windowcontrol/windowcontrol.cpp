/*
 * Looks up, inspects, captures and closes windows of other programs through one X connection. Most
 * methods send a request and block for its reply, and a missing reply becomes an empty or false
 * result. Window ids come from findByTitle() or underPointer() and go into the other methods; the
 * window belongs to another program and can vanish between two calls. Names of properties,
 * messages and selections are turned into atoms by a server round trip at each use.
 */
#include "tools/windowcontrol/windowcontrol.h"

#include <QRect>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace tools {

using platform::XReply;

uint32_t WindowControl::atom(const char *name) const
{
    xcb_connection_t *c = m_x.connection();
    // The 0 asks the server to create the atom if the name is new, so an unknown name still gives
    // a valid atom.
    XReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QString WindowControl::title(uint32_t window) const
{
    xcb_connection_t *c = m_x.connection();
    // The length counts 32-bit units, so up to 4096 bytes of title are read. A window without this
    // property gives an empty string.
    XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 1024),
        nullptr));
    if (!reply)
        return {};
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

bool WindowControl::hasIcon(uint32_t window) const
{
    xcb_connection_t *c = m_x.connection();
    // One unit is enough to show that the property has content; the pixels are not fetched.
    XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 0, 1), nullptr));
    return reply && xcb_get_property_value_length(reply.get()) > 0;
}

std::optional<uint32_t> WindowControl::underPointer() const
{
    if (!isConnected())
        return std::nullopt;
    xcb_connection_t *c = m_x.connection();
    XReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, m_x.root()), nullptr));
    // No child means that the pointer is over the bare root window or on another screen.
    if (!pointer || pointer->child == XCB_NONE)
        return std::nullopt;
    return pointer->child;
}

std::optional<uint32_t> WindowControl::findByTitle(const QString &title) const
{
    if (!isConnected())
        return std::nullopt;
    xcb_connection_t *c = m_x.connection();
    XReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, m_x.root()), nullptr));
    if (!tree)
        return std::nullopt;
    // Top-level windows are children of the root, or of a window manager's frame.
    QList<xcb_window_t> windows;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        windows << children[i];
        // A child may have been destroyed since the list was made; then there is no reply and only
        // its own id stays in the list.
        XReply<xcb_query_tree_reply_t> inner(
            xcb_query_tree_reply(c, xcb_query_tree(c, children[i]), nullptr));
        if (inner)
            for (int j = 0; j < xcb_query_tree_children_length(inner.get()); ++j)
                windows << xcb_query_tree_children(inner.get())[j];
    }
    for (xcb_window_t window : std::as_const(windows)) {
        XReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
        // Viewable means that the window and all its ancestors are mapped, so hidden windows are
        // passed over even if their title matches. The title must match exactly, and the first
        // match wins.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
            && this->title(window) == title)
            return window;
    }
    return std::nullopt;
}

QImage WindowControl::picture(uint32_t window) const
{
    xcb_connection_t *c = m_x.connection();
    XReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    const std::optional<QPoint> origin = m_x.translate(window, m_x.root(), {});
    if (!geometry || !origin)
        return {};
    // Clipped because the server refuses to read an area reaching outside the screen. A 200 by 100
    // window at (-20, 10) leaves 180 by 100 at (0, 10).
    const QRect onRoot
        = QRect(*origin, QSize(geometry->width, geometry->height)) & m_x.screenRect();
    const QImage screen = m_x.read(m_x.root(), onRoot);
    // The fallback reads the same area in the window's own coordinates: in that example it starts
    // at (20, 0).
    return screen.isNull() ? m_x.read(window, onRoot.translated(-*origin)) : screen;
}

bool WindowControl::requestClose(uint32_t window) const
{
    xcb_connection_t *c = m_x.connection();
    xcb_client_message_event_t event {};
    // The ICCCM close message: its type is WM_PROTOCOLS and the first data word names the
    // protocol. The window's program decides what to do with it.
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Checked, so that the reply proves the server has taken the event before this program
    // disconnects; a request only flushed can be lost when the connection closes at once.
    xcb_generic_error_t *error
        = xcb_request_check(c,
                            xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                   reinterpret_cast<const char *>(&event)));
    // No error means that the server accepted the event, not that the window has closed.
    const bool sent = !error;
    // The caller owns the error that xcb_request_check() returns; freeing null does nothing.
    std::free(error);
    return sent;
}

bool WindowControl::selectionHasOwner(const char *selection) const
{
    xcb_connection_t *c = m_x.connection();
    XReply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom(selection)), nullptr));
    // An owner of XCB_NONE means that no program holds the selection; a failed request gives the
    // same answer.
    return reply && reply->owner != XCB_NONE;
}

} // namespace tools
