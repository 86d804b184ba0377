#pragma once

#include "platform/xconnection.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>

namespace tools {

// Finds, pictures and closes top-level windows of any program on the X display, as a user
// would: for the run and test scripts, which drive the editor from outside.
class WindowControl
{
public:
    bool isConnected() const { return m_x.isConnected(); }
    std::optional<uint32_t> findByTitle(const QString &title) const;
    // The window's area as the screen shows it; its own contents where the screen cannot be read.
    QImage picture(uint32_t window) const;
    // Asks the window to close, as the close button of a window manager does, and waits until
    // the X server has passed the request on.
    bool requestClose(uint32_t window) const;
    // The top-level window (or its window manager's frame) that takes the pointer where it is.
    std::optional<uint32_t> underPointer() const;
    // Whether the window has given the window manager its icon.
    bool hasIcon(uint32_t window) const;
    // Whether some program holds the selection, such as a compositing manager's _NET_WM_CM_S0.
    bool selectionHasOwner(const char *selection) const;

private:
    uint32_t atom(const char *name) const;
    QString title(uint32_t window) const;

    platform::XConnection m_x;
};

} // namespace tools
