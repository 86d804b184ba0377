#pragma once

#include "composite/framelayout.h"
#include "platform/screencapture.h"

#include <QByteArray>
#include <QColor>
#include <functional>

namespace composite {

// Makes the composite of an animation: every frame as the picture box shows it, with what the
// capture found over the box (the balloon, other windows) laid over each alike, as a GIF.
class AnimatedComposite
{
public:
    // What a worker needs to paint the frames as the box does, taken on the GUI thread.
    struct Box
    {
        QByteArray encoded;
        FrameLayout layout;
        QColor background;
        QPointF offset; // where the box's origin falls within its first device pixel
        // The captions the box draws over every frame, drawn once for all of them
        // (FrameLayout::drawnCaptions()).
        QImage captions;

        // A frame as the composite holds it before it is encoded: painted as the box paints
        // it, the captions over it, and what the capture found over the box over all.
        QImage composed(const QImage &frame, const platform::CapturedArea &captured) const;
    };

    // Composed frames held between the two passes over them, at most.
    static constexpr qint64 MaxHeldBytes = 256 * 1024 * 1024;

    enum class Outcome { Animated, NotAnimated, TooBig, Cancelled, Failed };

    // Stops when cancelled() turns true between two frames. Composed frames beyond maxHeldBytes
    // are decoded and composed again for the second pass rather than held.
    AnimatedComposite(Box box, std::function<bool()> cancelled, qint64 maxHeldBytes = MaxHeldBytes);

    // The composite of the box's animation with the captured area over it: a GIF on success.
    Outcome make(const platform::CapturedArea &captured);
    QByteArray gif() const { return m_gif; }

private:
    Box m_box;
    std::function<bool()> m_cancelled;
    qint64 m_maxHeldBytes;
    QByteArray m_gif;
};

} // namespace composite
