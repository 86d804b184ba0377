#pragma once

#include <QList>

namespace sticker {

// Which of a picture's frames a sticker shows, in order, and how long each shows: the frames
// themselves stay where they are (see PaintedFrames).
struct FrameTiming
{
    QList<int> sources; // the picture's frame each shows
    QList<int> delays; // milliseconds

    // Every frame of a picture as it plays.
    static FrameTiming of(const QList<int> &delays);

    int count() const { return int(sources.size()); }
    bool isAnimated() const { return sources.size() > 1; }
    int totalMs() const;
    // The first frame alone, a still.
    FrameTiming firstOnly() const;
    // Plays in maxMs: every frame shown for a share of its time.
    FrameTiming spedUpTo(int maxMs) const;
    // The frames that start within the first maxMs, the last cut at maxMs.
    FrameTiming firstMs(int maxMs) const;
    // The frames over again, times times in all: the sources rise within each round.
    FrameTiming repeated(int times) const;
    // At most frames frames, the shortest joined to the next as atMostEvery does.
    FrameTiming atMostFrames(int frames) const;
    // No frame shows shorter than minMs: a frame too short takes the frames after it into its
    // time until it lasts that long. The whole plays as long as before.
    FrameTiming atMostEvery(int minMs) const;
    // How much of the change from frame to frame the first n frames shown hold, at n - 1, from
    // the picture's own change added up (see codec::changeAddedUp()); empty where nothing
    // changes or the sources do not rise (a round played over again).
    QList<double> changeShares(const QList<double> &addedUp) const;
};

} // namespace sticker
