#pragma once

#include "balloon/captionlayer.h"
#include "sticker/stickertarget.h"

#include <QImage>

namespace sticker {

// Paints a sticker's frames for one target: the picture's frame scaled onto the target's
// canvas, transparent around it, and the captions where the screen showed them on the picture,
// at the same proportion, drawn afresh at the sticker's resolution. Any thread.
class StickerPainter
{
public:
    StickerPainter(const Target &target, QSize picture, const QList<balloon::Caption> &captions);

    // A frame at a share of the target's full size, non-premultiplied RGBA.
    QImage paint(const QImage &frame, double scale) const;
    QSize canvasSize(double scale) const { return m_target.canvasFor(m_picture, scale); }

private:
    Target m_target;
    QSize m_picture;
    balloon::CaptionLayer m_captions; // in the box's pixels, where the picture showed
};

} // namespace sticker
