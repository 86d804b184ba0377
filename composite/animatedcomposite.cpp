/*
 * Turns an animation into a GIF of composed frames in two passes, since the encoder is shown every
 * frame for its palette before the first is written. The first pass decodes, composes and counts
 * the frames and collects their delays; the second writes them, from memory if they fitted the
 * bound, else decoded and composed afresh. gif() holds the result once make() has returned
 * Animated.
 */
#include "composite/animatedcomposite.h"

#include "codec/animationreader.h"
#include "codec/gifencoder.h"

#include <QPainter>

namespace composite {

AnimatedComposite::AnimatedComposite(Box box, std::function<bool()> cancelled, qint64 maxHeldBytes)
    : m_box(std::move(box))
    , m_cancelled(std::move(cancelled))
    , m_maxHeldBytes(maxHeldBytes)
{
}

AnimatedComposite::Outcome AnimatedComposite::make(const platform::CapturedArea &captured)
{
    if (captured.image.isNull())
        return Outcome::Failed;
    codec::AnimationReader probe(m_box.encoded);
    if (!probe.isAnimation())
        return Outcome::NotAnimated;
    if (!probe.isWithinBounds())
        return Outcome::TooBig;

    // Composed frames are held for the second pass up to a bound; beyond it they are decoded
    // and composed again rather than held.
    codec::GifEncoder encoder(captured.image.size(), probe.loopCount(), captured.foreground);
    encoder.expectFrames(probe.frameCount());
    QList<QImage> held;
    QList<int> delaysMs;
    qint64 heldBytes = 0;
    qint64 decodedPixels = 0;
    bool holding = true;
    {
        codec::AnimationReader reader(m_box.encoded);
        int delayMs = 0;
        for (QImage frame = reader.next(&delayMs); !frame.isNull(); frame = reader.next(&delayMs)) {
            if (m_cancelled())
                return Outcome::Cancelled;
            // What is really decoded counts, whatever the header said.
            decodedPixels += qint64(frame.width()) * frame.height();
            if (decodedPixels > codec::AnimationReader::MaxTotalPixels)
                return Outcome::TooBig;
            QImage image = m_box.composed(frame, captured);
            encoder.addToPalette(image);
            delaysMs << delayMs;
            heldBytes += image.sizeInBytes();
            // Once over the bound, all held frames are dropped and holding stays off, so the
            // second pass uses one source throughout. With frames of 1 MiB (512 × 512 at 4 bytes)
            // and the default bound, 256 are held and the 257th clears them.
            if (holding && heldBytes > m_maxHeldBytes) {
                holding = false;
                held.clear();
            }
            if (holding)
                held << std::move(image);
        }
    }
    // A cut-off file whose second frame does not decode is a still picture.
    if (delaysMs.size() < 2)
        return Outcome::NotAnimated;
    codec::AnimationReader reader(m_box.encoded);
    for (qsizetype i = 0; i < delaysMs.size(); ++i) {
        const QImage frame = holding ? held[i] : m_box.composed(reader.next(nullptr), captured);
        // Drops the list's reference, so each frame's memory is freed once it is written rather
        // than at the end.
        if (holding)
            held[i] = QImage();
        if (m_cancelled())
            return Outcome::Cancelled;
        // A null frame here means that the second decoding ended before the first did.
        if (frame.isNull() || !encoder.write(frame, delaysMs[i]))
            return Outcome::Failed;
    }
    m_gif = encoder.finish();
    return m_gif.isEmpty() ? Outcome::Failed : Outcome::Animated;
}

QImage AnimatedComposite::Box::composed(const QImage &frame,
                                        const platform::CapturedArea &captured) const
{
    if (frame.isNull())
        return {};
    QImage image = layout.painted(frame, background, offset, captions);
    // The encoder was set up for the captured size. copy() crops what is larger and fills what is
    // missing with transparent pixels.
    if (image.size() != captured.image.size())
        image = image.copy(QRect(QPoint(), captured.image.size()));
    // The block ends the painter before the image is returned.
    if (!captured.foreground.isEmpty()) {
        QPainter painter(&image);
        painter.setClipRegion(captured.foreground);
        painter.drawImage(0, 0, captured.image);
    }
    return image;
}

} // namespace composite
