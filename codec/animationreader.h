#pragma once

#include "codec/framestream.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <atomic>
#include <functional>

namespace codec {

// Reads the frames of an animation one at a time, fully composed, with their delays, so that
// a long one never has to be held whole. Plain images only: safe on any thread.
class AnimationReader
{
public:
    // Beyond these an animation is not made into an animated composite: about 1.6 GB decoded.
    static constexpr int MaxFrames = 1000;
    static constexpr qint64 MaxTotalPixels = 400'000'000;

    explicit AnimationReader(const QByteArray &encoded);

    // Whether the picture has more than one frame, as a picture box plays it.
    bool isAnimation();
    // Whether its frames, counted from the header, lie within the bounds above. Each frame
    // counts at the size it is decoded at: a GIF's frames are composed on its logical screen,
    // however small the images drawn on it.
    bool isWithinBounds();
    // How many frames the header says the picture has (a cut-off file decodes fewer).
    int frameCount() { return m_reader.imageCount(); }
    // The size each frame is decoded at: a GIF's logical screen, on which its reader composes
    // every frame however small the images drawn on it; else the picture's own size.
    QSize canvasSize();
    // -1 forever, 0 once, otherwise the count the file holds. A GIF's loop block that is not
    // well formed counts as none: play once.
    int loopCount();
    // Whether it is an animated PNG, whose frames are not read: it shows as its first frame.
    bool isUnreadAnimation() const;

    // How long a frame of this delay shows: browsers show a GIF frame of no delay, or of 10 ms,
    // for 100 ms; chat programs do too, and so does the editor.
    static constexpr int shownMs(int delayMs) { return delayMs > 10 ? delayMs : 100; }

    // Every frame of a picture, composed, as the picture box plays it, decoded afresh on each
    // pass (a still is one frame); empty if it does not decode, lies beyond the bounds above
    // (counted as frames really decode, whatever the header said) or cancelled turns true. The
    // first pass is made here, for the frames' delays.
    static FrameStream stream(const QByteArray &encoded, const std::atomic<bool> *cancelled);

    // The next frame, or a null image after the last one that decodes (a cut-off file ends
    // early). delayMs is the delay the file gives it.
    QImage next(int *delayMs);

private:
    QBuffer m_buffer;
    QImageReader m_reader;
};

} // namespace codec
