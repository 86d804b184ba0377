#pragma once

#include "codec/bytecap.h"
#include "codec/framestream.h"

#include <QByteArray>
#include <atomic>

namespace codec {

// Through FFmpeg's libraries. Empty if cancelled or failed, or as soon as the file passes cap's
// limit.
// WebM: VP9 (libvpx) with its alpha, no sound; crf from 4 (best) to 63.
QByteArray writeWebM(const FrameStream &frames, int crf, const std::atomic<bool> &cancelled,
                     ByteCap *cap);

} // namespace codec
