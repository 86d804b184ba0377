#pragma once

#include "codec/framestream.h"

#include <QList>
#include <atomic>

namespace codec {

// The pixels each frame of an animation changes from the one before, added up: at i, those of
// every frame up to i (0 at the first). A frame of a GIF or an animated PNG keeps only what it
// changes, and WebP and VP9 code what changes, so that a file's bytes after its first frame
// follow this rather than its frames' count. Empty where the pass failed or was stopped.
QList<double> changeAddedUp(const FrameStream &frames, const std::atomic<bool> &stop);

} // namespace codec
