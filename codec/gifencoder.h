#pragma once

#include "codec/bytecap.h"
#include "codec/framestream.h"
#include "codec/quantizer.h"

#include <QByteArray>
#include <QImage>
#include <QRegion>
#include <atomic>
#include <memory>
#include <optional>

namespace codec {

// The program's GIF writer: an animated GIF of same-sized frames, in two passes over them: the
// first learns their colours, the second maps each frame to a palette (see GifPalettes) and
// writes it. Opaque frames: pixels that a frame leaves as the frame before had them stay exactly
// as shown (transparent where they need to be), only the rectangle that changed is written, and
// each frame is written three ways (with pixels that show as before left transparent wherever
// they may be, only where they must be, or where that goes on with the run to their left) and
// the smallest of its three blocks kept. Frames with clear pixels (at most half covered) get a
// clear colour, and each frame then replaces the one before, written as the rectangle of its
// pixels that are not clear. A frame that uses few colours gets a table of just those. Safe on
// any thread (one at a time); it uses threads of its own, all ended when it returns from
// finish() or is destroyed.
class GifEncoder
{
public:
    // Every frame of the animation must keep at least this fidelity to the frame it was given.
    static constexpr double MinPsnr = 40.5;
    static constexpr double MaxMeanDifference = 1.5;

    // flat is where every frame holds the same few colours (a caption's balloon): those keep
    // their exact colours on every frame. -1 loops forever, 0 plays once. Given maxColours
    // (at most 255: one index stays for transparency), the file has one palette of at most that
    // many colours, for the smallest file; without, frames get palettes of their own where
    // those show them better (see GifPalettes). A rough palette: where only the file's size is
    // wanted.
    GifEncoder(QSize size, int loopCount, const QRegion &flat = {},
               std::optional<int> maxColours = std::nullopt,
               PaletteEffort effort = PaletteEffort::Careful);
    ~GifEncoder();

    // How many frames the first pass is to learn, where known: a long animation's palette is
    // then learnt in a fraction of the time (see Quantizer::learnSample).
    void expectFrames(int count);
    // First pass, frame by frame.
    void addToPalette(const QImage &frame);
    // Second pass, in the same order. delayMs is rounded to the GIF's hundredths of a second.
    bool write(const QImage &frame, int delayMs);
    // The whole file, or empty if anything failed.
    QByteArray finish();
    // What the file holds at least, of the frames written before the last one.
    qint64 bytesAtLeast() const;

    // The frames as a GIF, learnt and written in a pass each; empty if cancelled or failed, or
    // as soon as the file passes cap's limit.
    static QByteArray encode(const FrameStream &frames, int maxColours,
                             const std::atomic<bool> &cancelled, ByteCap *cap = nullptr,
                             PaletteEffort effort = PaletteEffort::Careful);

private:
    bool writeFrame(const QImage &frame, int delayMs);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace codec
