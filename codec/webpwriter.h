#pragma once

#include "codec/framestream.h"

#include <QByteArray>
#include <atomic>

namespace codec {

// A WebP of the frames (RGBA8888), still when there is one: lossless at quality 100, else lossy
// at that quality, alpha kept whole; empty if cancelled or failed.
QByteArray writeWebP(const FrameStream &frames, int quality, const std::atomic<bool> &cancelled);

} // namespace codec
