/*
 * Reads a picture into images and delays, two lists that stay equally long, as one index serves
 * both. The timing methods leave their own object alone and return a new one, so they can be
 * chained; they share the images' pixels and change only which frames stay and how long each
 * shows.
 */
#include "sticker/stickerframes.h"

#include "composite/animationreader.h"

#include <algorithm>
#include <atomic>
#include <numeric>

namespace sticker {

StickerFrames StickerFrames::decode(const QByteArray &encoded, const std::atomic<bool> *cancelled,
                                    const std::function<QSize(QSize own)> &fitWithin)
{
    StickerFrames frames;
    composite::AnimationReader reader(encoded);
    if (!reader.isWithinBounds())
        return frames;
    frames.loopCount = reader.loopCount();
    frames.ownSize = reader.canvasSize();
    const QSize bound = fitWithin && frames.ownSize.isValid() ? fitWithin(frames.ownSize) : QSize();
    const bool animated = reader.isAnimation();
    int delay = 0;
    for (QImage image = reader.next(&delay); !image.isNull(); image = reader.next(&delay)) {
        // Gives up the frames read so far, so that part of an animation never passes for the
        // whole.
        if (cancelled && *cancelled)
            return {};
        if (bound.isValid() && (image.width() > bound.width() || image.height() > bound.height()))
            image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        frames.images << image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // A still shows for 0 ms, which keeps totalMs at 0 for it.
        frames.delays << (animated ? composite::AnimationReader::shownMs(delay) : 0);
        if (!animated)
            break;
    }
    return frames;
}

int StickerFrames::totalMs() const
{
    return std::accumulate(delays.begin(), delays.end(), 0);
}

StickerFrames StickerFrames::spedUpTo(int maxMs) const
{
    StickerFrames faster = *this;
    const int total = totalMs();
    if (total <= maxMs)
        return faster;
    // Rounded down in turn, carrying the remainder, so that the whole ends within maxMs.
    qint64 shown = 0;
    int given = 0;
    for (int &delay : faster.delays) {
        shown += delay;
        // Three frames of 100 ms sped up to 200 end at 66, 133 and 200, so they show for 66, 67
        // and 67 ms. The product is 64-bit, as two times in milliseconds can overflow an int.
        const int due = int(shown * maxMs / total);
        delay = due - given;
        given = due;
    }
    return faster;
}

StickerFrames StickerFrames::firstMs(int maxMs) const
{
    StickerFrames first;
    first.loopCount = loopCount;
    int start = 0;
    for (qsizetype i = 0; i < images.size() && start < maxMs; ++i) {
        first.images << images[i];
        // With maxMs 250, three frames of 100 ms become 100, 100 and 50; a frame starting right at
        // maxMs is left out.
        first.delays << std::min(delays[i], maxMs - start);
        start += delays[i];
    }
    return first;
}

StickerFrames StickerFrames::atMostEvery(int minMs) const
{
    StickerFrames fewer;
    fewer.loopCount = loopCount;
    for (qsizetype i = 0; i < images.size(); ++i) {
        // With minMs 50, five frames of 30 ms become 60, 60 and 30, and the step after the loop
        // makes that 60 and 90. A lone frame stays, however short.
        if (!fewer.images.isEmpty() && fewer.delays.last() < minMs) {
            fewer.delays.last() += delays[i];
            continue;
        }
        fewer.images << images[i];
        fewer.delays << delays[i];
    }
    // A short last frame joins the one before it.
    if (fewer.images.size() > 1 && fewer.delays.last() < minMs) {
        fewer.images.removeLast();
        const int last = fewer.delays.takeLast();
        fewer.delays.last() += last;
    }
    return fewer;
}

} // namespace sticker
