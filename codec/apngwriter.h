#pragma once

#include "codec/bytecap.h"
#include "codec/framestream.h"

#include <QByteArray>
#include <QImage>
#include <atomic>

namespace codec {

// An RGBA PNG, lossless of what it is given, its rows written the smaller of two ways (filtered
// and not); empty if that failed.
QByteArray writePng(const QImage &image);

// An RGBA animated PNG, lossless of what it is given: after the first, each frame holds only the
// rectangle that changed, written the smallest of the ways tried. Empty if cancelled, or as soon
// as it passes cap's limit (if any).
QByteArray writeApng(const FrameStream &frames, const std::atomic<bool> &cancelled,
                     ByteCap *cap = nullptr);

} // namespace codec
