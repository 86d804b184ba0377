#pragma once

#include <QByteArray>
#include <QImage>

namespace codec {

// A still picture decoded whole, the one way the program decodes what it shows of one; a null
// image for a picture that may hold an animation, for one that cannot be read, and for one of
// more than maxPixels pixels (read from its header first).
QImage readStill(const QByteArray &encoded, qint64 maxPixels);

} // namespace codec
