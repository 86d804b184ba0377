#pragma once

#include <QImage>
#include <QList>
#include <functional>

namespace codec {

// Frames held in memory, each with how long it shows.
struct HeldFrames
{
    QList<QImage> images;
    QList<int> delays; // milliseconds
};

// Frames of one size handed over one at a time, in as many passes as the taker needs, so that
// nobody has to hold a long animation whole: a pass decodes or paints them afresh, or walks
// frames held in memory. Plain images only: any thread, one pass at a time.
struct FrameStream
{
    // Takes the frame of that index; false stops the pass.
    using Take = std::function<bool(int index, const QImage &frame)>;

    QSize size;
    QList<int> delays; // milliseconds, one a frame; a still has one
    int loopCount = -1; // -1 forever, 0 once, else the count
    // Hands every frame in order to take; false when the pass stopped before the end (take said
    // so, it was cancelled, or a frame failed).
    std::function<bool(const Take &take)> pass;

    int count() const { return int(delays.size()); }
    bool isEmpty() const { return delays.isEmpty() || !pass; }
    bool isAnimated() const { return delays.size() > 1; }
    int totalMs() const;

    // Frames held in memory.
    static FrameStream of(const QList<QImage> &images, const QList<int> &delays,
                          int loopCount = -1);
    // The first frame alone, or a null image.
    QImage first() const;
    // Every frame, each made smaller where it is larger than fitWithin, and all of them smaller
    // still where they would hold more than maxBytes; empty if a pass failed.
    HeldFrames held(QSize fitWithin, qint64 maxBytes) const;
};

} // namespace codec
