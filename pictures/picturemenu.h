#pragma once

class QWidget;

namespace pictures {

class PictureFiles;

// Gives the picture a menu on a right press: copy, paste, import and save. A right press does
// nothing else.
void addPictureMenu(QWidget *picture, PictureFiles *files);

} // namespace pictures
