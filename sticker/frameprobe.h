#pragma once

#include "codec/framestream.h"
#include "codec/pictureformat.h"

#include <atomic>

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
    // The bytes of the whole animation at a quality; first, where given: what a pixel of the
    // first frame alone took.
    double foretold(int quality, const std::atomic<bool> &stop, double *first = nullptr) const;
    // What a pixel of the first frame alone takes at a quality; 0 where it was not encoded.
    double firstPerPixel(int quality, const std::atomic<bool> &stop) const;

private:
    codec::Format m_format;
    codec::FrameStream m_frames;
    qint64 m_limit;
};

} // namespace sticker
