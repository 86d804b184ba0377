#pragma once

#include <QByteArray>
#include <QImage>
#include <QRegion>
#include <memory>

namespace codec {

// Writes an animated GIF of same-sized opaque frames, in two passes over them: the first learns
// their colours, the second maps each frame to a palette (see GifPalettes) and writes it.
// Pixels that a frame leaves as the frame before had them stay exactly as shown (transparent
// where they need to be), only the rectangle that changed is written, and a frame that uses few
// colours gets a table of just those. Each frame is written three ways (with pixels that show as
// before left transparent wherever they may be, only where they must be, or where that goes on
// with the run to their left) and the smallest of its three blocks kept. Safe on any thread (one
// at a time); it uses threads of its own, all ended when it returns from finish() or is
// destroyed.
class GifEncoder
{
public:
    // Every frame of the animation must keep at least this fidelity to the frame it was given.
    static constexpr double MinPsnr = 40.5;
    static constexpr double MaxMeanDifference = 1.5;

    // flat is where every frame holds the same few colours (a caption's balloon): those keep
    // their exact colours on every frame. -1 loops forever, 0 plays once.
    GifEncoder(QSize size, int loopCount, const QRegion &flat = {});
    ~GifEncoder();

    // First pass, frame by frame.
    void addToPalette(const QImage &frame);
    // Second pass, in the same order. delayMs is rounded to the GIF's hundredths of a second.
    bool write(const QImage &frame, int delayMs);
    // The whole file, or empty if anything failed.
    QByteArray finish();

private:
    bool writeFrame(const QImage &frame, int delayMs);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace codec
