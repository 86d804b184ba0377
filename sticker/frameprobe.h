#pragma once

#include "codec/framestream.h"
#include "codec/pictureformat.h"

#include <atomic>
#include <optional>

namespace sticker {

// Encodes of a setting's first frames alone, which foretell what the whole animation makes at a
// quality in a small share of a full encode.
class FrameProbe
{
public:
    // Fewer frames than twice this are not probed.
    static constexpr int FewestFrames = 4;

    FrameProbe(codec::Format format, const codec::FrameStream &frames, qint64 limit);

    // How many first frames are encoded.
    int count() const;
    // The bytes of the whole animation at a quality.
    double foretold(int quality, const std::atomic<bool> &stop) const;
    // The best quality and, where it is foretold over aimed, the floor; nothing of either where
    // it was not probed to its end. At once (on a thread each), the floor stops once the best
    // is foretold within aimed, the best once the floor is foretold over farOver (never where
    // that is 0); else one after the other, on this thread.
    struct BestAndFloor
    {
        std::optional<double> best, floor;
    };
    BestAndFloor bestAndFloor(int floor, double aimed, double farOver, bool atOnce,
                              const std::atomic<bool> &cancelled) const;

private:
    codec::Format m_format;
    codec::FrameStream m_frames;
    qint64 m_limit;
};

} // namespace sticker
