#pragma once

#include "balloon/balloonpainter.h"
#include "document/history.h"
#include "sticker/stickertarget.h"

#include <QImage>
#include <optional>

namespace sticker {

// Paints a sticker's frames for one target: the picture's frame scaled onto the target's
// canvas, transparent around it, and the caption's balloon where the screen showed it on the
// picture, at the same proportion, drawn afresh at the sticker's resolution. Any thread.
class StickerPainter
{
public:
    StickerPainter(const Target &target, QSize picture,
                   const std::optional<balloon::Caption> &caption);

    // A frame at a share of the target's full size, non-premultiplied RGBA.
    QImage paint(const QImage &frame, double scale) const;
    QSize canvasSize(double scale) const { return m_target.canvasFor(m_picture, scale); }

private:
    Target m_target;
    QSize m_picture;
    std::optional<balloon::Caption> m_caption;
    balloon::BalloonPainter m_balloon;
    QRect m_shown; // where the picture showed in the box, in the box's pixels
};

} // namespace sticker
