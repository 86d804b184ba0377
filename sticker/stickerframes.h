#pragma once

#include <QImage>
#include <QList>
#include <atomic>
#include <functional>

namespace sticker {

// The frames of a picture as it plays, each with how long it shows: a still is one frame.
struct StickerFrames
{
    QList<QImage> images;
    QList<int> delays; // milliseconds
    int loopCount = -1; // -1 forever, 0 once, else the count
    QSize ownSize; // the picture's own, which the images may have been made smaller than

    // Every frame of an encoded picture, composed, as the picture box plays it; empty if it
    // does not decode or cancelled turns true. Frames larger than fitWithin (if given) are
    // scaled down to fit it as they are read: a long animation is held at the size it is sent at.
    static StickerFrames decode(const QByteArray &encoded, const std::atomic<bool> *cancelled,
                                const std::function<QSize(QSize own)> &fitWithin = {});

    bool isAnimated() const { return images.size() > 1; }
    int totalMs() const;
    // Plays in maxMs: every frame shown for a share of its time.
    StickerFrames spedUpTo(int maxMs) const;
    // The frames that start within the first maxMs, the last cut at maxMs.
    StickerFrames firstMs(int maxMs) const;
    // No frame shows shorter than minMs: a frame too short takes the frames after it into its
    // time until it lasts that long. The whole plays as long as before.
    StickerFrames atMostEvery(int minMs) const;
};

} // namespace sticker
