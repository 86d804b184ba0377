#pragma once

#include <QPoint>

namespace platform {

// The editor places its window and the balloon at screen points and reads the pointer's place
// on the screen, which only X11 lets a program do. On a Wayland session it therefore runs
// through Xwayland when there is an X display, even where Qt could speak Wayland itself; a
// platform the user named in QT_QPA_PLATFORM always wins. Call before the application exists.
void preferX11();

// Where the mouse pointer is now, in screen pixels.
QPoint pointerPosition();

} // namespace platform
