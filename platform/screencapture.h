#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <cstdint>

class QWidget;

namespace platform {

// What a capture needs to know of the windows on screen, taken on the GUI thread.
struct CaptureScene
{
    uint32_t window = 0; // the top-level window that holds the area
    QRect area; // in that window's device pixels
    uint32_t overlay = 0; // a window shown over the area, or 0
    // The area as the program draws it (see renderAsShown()), for the parts that lie off the
    // screen, which the screen cannot show; null when the whole area is on the screen.
    QImage rendered;
    // Where the screen holds no image (rootless Xwayland) the window's own pixels are read
    // back from a server that may not have taken the newest of them yet: the drawing stands
    // for the window's pixels there.
    bool renderedStandsForWindow = false;
    // Whether the capture must tell which of its pixels are windows over the area.
    bool wantsForeground = false;
    // The overlay as the program drew it, in device pixels, its shape within it, and where it
    // lies in the area (as Qt has it, unless the caller knows better). A busy window system may
    // not yet show, or let read, a pop-up it has just mapped, and a Wayland compositor may move
    // the window under it: the capture lays these pixels over the area there.
    QImage overlayDrawn;
    QRegion overlayShape;
    QPoint overlayOffset;
};

// An area as the screen showed it, in device pixels.
struct CapturedArea
{
    QImage image; // null when nothing could be read
    // Where the image holds windows shown over the area (the overlay's shape among them) rather
    // than the area's own pixels, in image coordinates.
    QRegion foreground;
};

// Whether captureScene() can see the windows: true on X11 (Xwayland included), false on Wayland
// or offscreen. Call on the GUI thread.
bool canReadScreen();

// Makes one round trip to the window system on the GUI's own connection, so that everything
// the GUI has sent so far, painted pixels included, has reached the X server. Call on the GUI
// thread.
void syncWithWindowSystem();

// Where a widget shows on the screen, in screen pixels, as the window system has it: a Wayland
// compositor's window manager may move a window without Qt learning where to. Call on the GUI
// thread.
QRect shownOnScreen(const QWidget *widget);

// The area of a widget, and the overlay window if it is shown, as the X server names them; when
// part of the area is off the screen, also the area as drawn. Call on the GUI thread.
CaptureScene sceneOf(QWidget *area, QWidget *overlay);

// The scene's area as the screen shows it, windows over it included, in device pixels, on a
// connection of its own: safe on any thread. Without a compositing manager one read of the
// screen is the capture. A compositing manager draws the screen on its own schedule, so the
// screen is read again until it shows what the windows themselves hold, for at most maxWaitMs.
// Where the screen cannot be read (rootless Xwayland), or has not caught up by then, the area is
// composed from the windows' own contents. Parts off the screen are taken from the scene's drawing.
// The overlay's own drawing is laid over the capture through its shape in every case.
CapturedArea captureScene(const CaptureScene &scene, int maxWaitMs);

// For platforms whose windows cannot be read: the widget as it shows now, its visible children
// included, with an overlay window (if shown) drawn over it at its on-screen offset, within the
// overlay's mask. Call on the GUI thread.
CapturedArea renderAsShown(QWidget *area, QWidget *overlay);

} // namespace platform
