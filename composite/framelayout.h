#pragma once

#include "balloon/captionlayer.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>

namespace composite {

// How a picture box lays out and paints a frame of its picture: whole, centred, scaled down
// smoothly to fit when larger than the box. Plain values and images only, so that a worker
// thread can paint every frame of an animation exactly as the box shows one of them.
class FrameLayout
{
public:
    FrameLayout() = default;
    FrameLayout(QSize box, qreal screenRatio, qreal pictureRatio);

    // Where a picture of this size (in the box's pixels) shows in a box of that size.
    static QRect fittedRect(const QSizeF &picture, const QSize &box);

    // Where a frame of this size (in its own pixels) shows, in the box's pixels.
    QRect shownRect(const QSize &frame) const;
    // The frame as the box draws it at shownRect(): scaled once, filtered, in the screen's own
    // pixels, or as it is; its device pixel ratio set.
    QImage prepared(const QImage &frame) const;

    // The whole box as it paints the frame, in device pixels, with an image laid over it at its
    // offset() (the captions). offset is where the box's origin falls within the first device
    // pixel (non-zero at fractional scale factors).
    QImage painted(const QImage &frame, const QColor &background, QPointF offset,
                   const QImage &over = {}) const;
    // The captions as the box draws them, in device pixels: the part of the box they cover, its
    // place in the box as its offset(). Drawn once, laid over every frame.
    QImage drawnCaptions(const balloon::CaptionLayer &captions, QPointF offset) const;
    // The part of a clear image drawn on, its place in the image as its offset(); null where
    // nothing is: only that is blended over each frame.
    static QImage coveredPart(const QImage &drawn);

private:
    QSize m_box;
    qreal m_screenRatio = 1.0;
    qreal m_pictureRatio = 1.0;
};

} // namespace composite
