#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

// Finds, pictures and closes top-level windows of any program on the X display, as a user
// would: for the run and test scripts, which drive the editor from outside.
class WindowControl
{
public:
    WindowControl();
    ~WindowControl();
    WindowControl(const WindowControl &) = delete;
    WindowControl &operator=(const WindowControl &) = delete;

    bool isConnected() const;
    std::optional<uint32_t> findByTitle(const QString &title) const;
    // The window's area as the screen shows it.
    QImage picture(uint32_t window) const;
    // Asks the window to close, as the close button of a window manager does.
    bool requestClose(uint32_t window) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
