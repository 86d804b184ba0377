#pragma once

#include "codec/bytecap.h"
#include "codec/framestream.h"
#include "sticker/stickertarget.h"

#include <QByteArray>
#include <atomic>
#include <functional>

namespace sticker {

// Encodes a sticker's frames (RGBA8888) in a format at a quality from 0 to 100, each format
// through the library made for it. What quality means: the colours of a palette (GIF, and
// PNG or APNG fed fewer colours), WebP's own quality (100 lossless), VP9's crf.
class StickerEncoder
{
public:
    // Below this the search makes the picture smaller instead.
    static int floorQuality(Format format);

    // How much of an encode is done, from 0 to 1: of the frames it takes in all its passes.
    using Progress = std::function<void(double done)>;

    // Empty once the file passes cap's limit: the GIF, APNG and WebM writers stop there, the
    // others (a WebP is put together at its end) finish first.
    static QByteArray encode(Format format, const codec::FrameStream &frames, int quality,
                             const std::atomic<bool> &cancelled, codec::ByteCap *cap = nullptr,
                             const Progress &progress = {});
    // The first count frames of an animation alone, encoded as the animation's frames are (a
    // still in fewer colours is dithered, an animation's frames are not): what a probe of the
    // first frames makes.
    static QByteArray encodeFirst(Format format, const codec::FrameStream &frames, int count,
                                  int quality, const std::atomic<bool> &cancelled,
                                  codec::ByteCap *cap = nullptr);
    // The colours a palette keeps at a quality: 256 at 100, halved every 25 below.
    static int coloursAt(int quality);
    // Whether an encode at this quality works on one thread: WebP, and an animated PNG in every
    // colour. An animated PNG in fewer colours maps the next frame to its palette on another
    // thread while it writes one; GIF and VP9 have threads of their own.
    static bool onOneThread(Format format, int quality);
};

} // namespace sticker
