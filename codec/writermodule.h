#pragma once

#include "codec/bytecap.h"
#include "codec/framestream.h"

#include <QByteArray>
#include <atomic>

namespace codec {

// The writers that need FFmpeg's libraries and libwebp. They live in a module of the program's
// own, loaded the first time a sticker needs one, so that starting the editor loads neither.
struct ModuleWriters
{
    // A WebP, still when there is one frame: lossless at quality 100, else lossy, alpha whole.
    QByteArray (*webp)(const FrameStream &frames, int quality, const std::atomic<bool> &cancelled);
    // A WebM of VP9 with alpha at a crf; empty as soon as it passes cap's limit (if any).
    QByteArray (*webm)(const FrameStream &frames, int crf, const std::atomic<bool> &cancelled,
                       ByteCap *cap);
};

class WriterModule
{
public:
    // The module's writers, loaded on the first call from any thread; null if the module is not
    // found or does not load (the reason is logged once).
    static const ModuleWriters *writers();
};

} // namespace codec
