#pragma once

#include <QByteArray>
#include <QSize>

namespace pictures {

// Whether encoded bytes hold a whole picture that the boxes can show, found out by decoding it:
// on a worker thread, since a small file can decode to a huge picture, or slowly.
struct PictureCheck
{
    // A playing animation's decoder holds a canvas of its full size: 2048 × 2048 pixels, 16 MiB.
    static constexpr qint64 MaxAnimationCanvasPixels = 2048 * 2048;

    enum class Outcome { Showable, NotShowable, TooLarge };
    Outcome outcome = Outcome::NotShowable;
    QSize canvas; // the size decoded, for a message

    static PictureCheck of(const QByteArray &encoded);
};

} // namespace pictures
