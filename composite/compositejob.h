#pragma once

#include "composite/animatedcomposite.h"
#include "platform/screencapture.h"

#include <QByteArray>
#include <atomic>
#include <memory>
#include <optional>

namespace composite {

// Makes a caption's composite, on any thread, from what the GUI thread took of the screen and of
// the picture box: an animation's composite is an animated GIF where it can be, else a still
// JPEG of what the screen showed.
class CompositeJob
{
public:
    static constexpr int JpegQuality = 95;

    struct Result
    {
        QByteArray bytes; // empty if nothing could be made
        // A still composite as decoded from its bytes (what the cover shows), decoded here so
        // that the GUI thread need not.
        QImage still;
        bool tooBig = false; // an animation too long or too large: a still of the shown frame
        bool cancelled = false;
    };

    // animation: the box's animation as the box plays it, when it does; its encoding stops
    // between two frames once cancelled turns true. A still is quick, and always made.
    CompositeJob(platform::CapturedArea captured, std::optional<AnimatedComposite::Box> animation,
                 std::shared_ptr<const std::atomic<bool>> cancelled);

    Result run() const;

private:
    platform::CapturedArea m_captured;
    std::optional<AnimatedComposite::Box> m_animation;
    std::shared_ptr<const std::atomic<bool>> m_cancelled;
};

} // namespace composite
