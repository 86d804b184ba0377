#pragma once

class QWidget;

namespace platform {

// Keeps a dialog centred over a window each time it is shown, as far as the screen lets it:
// where the window manager put it is read back from the window system, since a window manager
// may place windows without telling Qt.
void centreOver(QWidget *dialog, QWidget *window);

} // namespace platform
