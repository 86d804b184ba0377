#pragma once

#include <QByteArray>
#include <QList>

namespace codec {

// Of GIF files that show the same frames, with the same header, delays and disposal, frame for
// frame the same picture (each frame may be written differently: other pixels left transparent,
// another rectangle), one file made of the smallest of each frame's blocks. Where their
// structure differs, the smallest file whole.
QByteArray smallerFrames(const QList<QByteArray> &gifs);

} // namespace codec
