#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

struct xcb_connection_t;

namespace platform {

// Owns a reply (or error) that xcb allocated with malloc.
struct FreeXReply
{
    void operator()(void *reply) const { std::free(reply); }
};
template<typename T> using XReply = std::unique_ptr<T, FreeXReply>;

// A connection of its own to the X display named by DISPLAY: safe to use on any thread, one
// thread at a time. Reads pixels of the screen or of one window, whatever their depth.
class XConnection
{
public:
    XConnection();
    ~XConnection();
    XConnection(const XConnection &) = delete;
    XConnection &operator=(const XConnection &) = delete;

    bool isConnected() const;
    uint32_t root() const;
    QRect screenRect() const;

    // Whether the root window holds no pixels, as on rootless Xwayland, the X server of a
    // Wayland session.
    bool isRootless() const;
    // Whether a compositing manager draws the screen (it owns _NET_WM_CM_Sn): without one, the
    // windows draw into the screen itself and a read of the screen is what they hold.
    bool hasCompositingManager() const;
    // Whether the window is mapped, and so are all its ancestors.
    bool isViewable(uint32_t window) const;
    // Where a point of one window lies in another (the root included); nothing if either is gone.
    std::optional<QPoint> translate(uint32_t from, uint32_t to, QPoint point) const;
    // The window's shape (its whole rectangle when it is not shaped), in its own coordinates.
    QRegion shape(uint32_t window) const;
    // Where the windows shown above a top-level window lie on the screen, but for one of them.
    QRegion windowsAbove(uint32_t window, uint32_t except) const;
    // The pixels of a rectangle of a window or of the root, opaque RGB32; null when the server
    // refuses (as rootless Xwayland does for the root) or their format is not true colour.
    QImage read(uint32_t drawable, const QRect &rect) const;

    // For requests this class has no call for.
    xcb_connection_t *connection() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
