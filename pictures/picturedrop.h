#pragma once

class QWidget;

namespace pictures {

class PictureTransfer;

// Lets pictures be dropped anywhere on the window: one picture file or picture data is imported
// as the import button does; text dropped on a text box stays the text box's.
void acceptPictureDrops(QWidget *window, PictureTransfer *transfer);

} // namespace pictures
