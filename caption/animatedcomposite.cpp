/*
 * Turns an animation and a screen capture into one GIF by composing each frame as the box paints
 * it and laying the captured foreground on top. The encoder gathers its palette from all composed
 * frames in a first pass and writes them in a second, so both passes must compose alike.
 */
#include "caption/animatedcomposite.h"

#include "pictures/animationreader.h"
#include "pictures/gifencoder.h"

#include <QPainter>

namespace caption {

// The function must hold a callable, because make() calls it without testing for an empty one.
AnimatedComposite::AnimatedComposite(Box box, std::function<bool()> cancelled)
    : m_box(std::move(box))
    , m_cancelled(std::move(cancelled))
{
}

AnimatedComposite::Outcome AnimatedComposite::make(const platform::CapturedArea &captured)
{
    if (captured.image.isNull())
        return Outcome::Failed;
    pictures::AnimationReader probe(m_box.encoded);
    if (!probe.isAnimation())
        return Outcome::NotAnimated;
    if (!probe.isWithinBounds())
        return Outcome::TooBig;

    // Frames are decoded twice rather than held: once for the palette, once to be written.
    pictures::GifEncoder encoder(captured.image.size(), probe.loopCount(), captured.foreground);
    int frames = 0;
    {
        pictures::AnimationReader reader(m_box.encoded);
        for (QImage frame = reader.next(nullptr); !frame.isNull(); frame = reader.next(nullptr)) {
            if (m_cancelled())
                return Outcome::Cancelled;
            encoder.addToPalette(composed(frame, captured));
            ++frames;
        }
    }
    // A cut-off file whose second frame does not decode is a still picture.
    if (frames < 2)
        return Outcome::NotAnimated;
    // A fresh reader starts again from the first frame. Exactly as many frames are written as the
    // palette has seen, and one that decoded before but not now is a failure, not an early end.
    pictures::AnimationReader reader(m_box.encoded);
    for (int i = 0; i < frames; ++i) {
        int delayMs = 0;
        const QImage frame = reader.next(&delayMs);
        if (m_cancelled())
            return Outcome::Cancelled;
        if (frame.isNull() || !encoder.write(composed(frame, captured), delayMs))
            return Outcome::Failed;
    }
    m_gif = encoder.finish();
    return m_gif.isEmpty() ? Outcome::Failed : Outcome::Animated;
}

QImage AnimatedComposite::composed(const QImage &frame,
                                   const platform::CapturedArea &captured) const
{
    QImage image = m_box.layout.painted(frame, m_box.background, m_box.offset);
    // The encoder was set up for the capture's size. copy() crops what is too large and fills what
    // is missing with zero pixels.
    if (image.size() != captured.image.size())
        image = image.copy(QRect(QPoint(), captured.image.size()));
    if (!captured.foreground.isEmpty()) {
        QPainter painter(&image);
        painter.setClipRegion(captured.foreground);
        painter.drawImage(0, 0, captured.image);
    }
    return image;
}

} // namespace caption
