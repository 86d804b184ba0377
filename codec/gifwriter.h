#pragma once

#include "codec/framestream.h"

#include <QByteArray>
#include <atomic>

namespace codec {

// A GIF of the frames (RGBA8888) at most maxColours colours, one of them clear where the
// frames are at most half covered; empty if cancelled or failed.
QByteArray writeGif(const FrameStream &frames, int maxColours, float dithering,
                    const std::atomic<bool> &cancelled);

} // namespace codec
