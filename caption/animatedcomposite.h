#pragma once

#include "pictures/framelayout.h"
#include "platform/screencapture.h"

#include <QByteArray>
#include <QColor>
#include <functional>

namespace caption {

// Makes the composite of an animation: every frame as the picture box shows it, with what the
// capture found over the box (the balloon, other windows) laid over each alike, as a GIF.
class AnimatedComposite
{
public:
    // What a worker needs to paint the frames as the box does, taken on the GUI thread.
    struct Box
    {
        QByteArray encoded;
        pictures::FrameLayout layout;
        QColor background;
        QPointF offset; // where the box's origin falls within its first device pixel
    };

    // Composed frames held between the two passes over them, at most.
    static constexpr qint64 MaxHeldBytes = 256 * 1024 * 1024;

    enum class Outcome { Animated, NotAnimated, TooBig, Cancelled, Failed };

    // Stops when cancelled() turns true between two frames.
    AnimatedComposite(Box box, std::function<bool()> cancelled);

    // The composite of the box's animation with the captured area over it: a GIF on success.
    Outcome make(const platform::CapturedArea &captured);
    QByteArray gif() const { return m_gif; }

    // A frame of the animation as the composite holds it before it is encoded.
    QImage composed(const QImage &frame, const platform::CapturedArea &captured) const;

private:
    Box m_box;
    std::function<bool()> m_cancelled;
    QByteArray m_gif;
};

} // namespace caption
