#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

namespace codec {

// A GIF as cgif writes it: what precedes the first frame (signature, screen, global table, loop),
// then each frame's control extension and image, then the trailer.
struct GifBlocks
{
    QByteArray head;
    QList<QByteArray> frames; // each a graphic control extension and its image
};
// The file's blocks; nothing for a file of other blocks than these.
std::optional<GifBlocks> gifBlocks(const QByteArray &gif);

// Of GIF files that show the same frames, with the same header, delays and disposal, frame for
// frame the same picture (each frame may be written differently: other pixels left transparent,
// another rectangle), one file made of the smallest of each frame's blocks. Where their
// structure differs, the smallest file whole.
QByteArray smallerFrames(const QList<QByteArray> &gifs);

} // namespace codec
