#pragma once

#include <QImage>
#include <QRect>

class QWidget;

namespace platform {

// Whether readScreenArea() can see the screen: true on X11, false on Wayland or offscreen.
// Call on the GUI thread.
bool canReadScreen();

// Makes one round trip to the window system on the GUI's own connection, so that everything
// the GUI has sent so far, painted pixels included, is on the screen. Call on the GUI thread.
void syncWithWindowSystem();

// Reads an area of the screen, in device pixels, windows over it included, on a connection of
// its own: safe on any thread. Parts outside the screen are black; null when nothing could be read.
QImage readScreenArea(const QRect &area);

// For platforms whose screen cannot be read: the widget as it shows now, its visible children
// included, with an overlay window (if shown) drawn over it at its on-screen offset, within the
// overlay's mask. Call on the GUI thread.
QImage renderAsShown(QWidget *area, QWidget *overlay);

} // namespace platform
