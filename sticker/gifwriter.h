#pragma once

#include "sticker/stickerframes.h"

#include <QByteArray>
#include <atomic>

namespace sticker {

// A GIF of the frames (RGBA8888) at most maxColours colours, one of them clear where the
// frames are at most half covered; empty if cancelled or failed.
QByteArray writeGif(const StickerFrames &frames, int maxColours, float dithering,
                    const std::atomic<bool> &cancelled);

} // namespace sticker
