#pragma once

#include <QByteArray>

namespace pictures {

// Of two GIF files that show the same frames, with the same header, delays and disposal, frame
// for frame the same picture (each frame may be written differently: other pixels left
// transparent, another rectangle), one file made of the smaller of each frame's two blocks.
// Where their structure differs, the smaller file whole.
QByteArray smallerFrames(const QByteArray &a, const QByteArray &b);

} // namespace pictures
