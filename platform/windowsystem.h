#pragma once

#include <QPoint>
#include <QRegion>

class QWidget;

namespace platform {

// The editor places its window and the balloon at screen points and reads the pointer's place
// on the screen, which only X11 lets a program do. On a Wayland session it therefore runs
// through Xwayland when there is an X display, even where Qt could speak Wayland itself; a
// platform the user named in QT_QPA_PLATFORM always wins. Call before the application exists.
void preferX11();

// Where the mouse pointer is now, in screen pixels.
QPoint pointerPosition();

// A region of logical pixels in device pixels: every device pixel any part of it covers.
QRegion devicePixels(const QRegion &region, qreal ratio);

// Where a window takes the pointer, in its own pixels (within its shape; the whole shape by
// default): elsewhere the pointer is over the windows below it. The window is created if it is
// not yet, so that the region holds from its first mapping. Only X11 has it; elsewhere nothing.
void setInputShape(QWidget *window, const QRegion &region);

} // namespace platform
