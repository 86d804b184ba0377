/*
 * Builds streams over images in memory and gathers a stream's frames back into lists. The readers
 * drive pass with a callback whose return value says whether to go on.
 */
#include "codec/framestream.h"

#include <cmath>
#include <numeric>

namespace codec {

int FrameStream::totalMs() const
{
    return std::accumulate(delays.cbegin(), delays.cend(), 0);
}

FrameStream FrameStream::of(const QList<QImage> &images, const QList<int> &delays, int loopCount)
{
    FrameStream stream;
    if (images.isEmpty() || images.size() != delays.size())
        return stream;
    stream.size = images.first().size();
    stream.delays = delays;
    stream.loopCount = loopCount;
    // The list is captured by value, so the stream does not depend on the caller keeping its own.
    stream.pass = [images](const Take &take) {
        for (qsizetype i = 0; i < images.size(); ++i) {
            if (!take(int(i), images[i]))
                return false;
        }
        return true;
    };
    return stream;
}

QImage FrameStream::first() const
{
    QImage image;
    if (!isEmpty()) {
        pass([&image](int, const QImage &frame) {
            image = frame;
            // Stops the pass after one frame; the false that pass then returns is no failure here.
            return false;
        });
    }
    return image;
}

HeldFrames FrameStream::held(QSize fitWithin, qint64 maxBytes) const
{
    HeldFrames frames;
    if (isEmpty())
        return frames;
    QSize size = this->size;
    if (size.width() > fitWithin.width() || size.height() > fitWithin.height())
        size = size.scaled(fitWithin, Qt::KeepAspectRatio);
    const qint64 bytes = qint64(size.width()) * size.height() * 4 * count();
    // Both sides shrink by the square root of the ratio: ten frames of 400 × 400 take 6,400,000
    // bytes, and with 1,600,000 allowed the factor is 0.5, giving 200 × 200.
    if (bytes > maxBytes)
        size = size * std::sqrt(double(maxBytes) / double(bytes));
    // Scaling a very narrow frame may have rounded a side to 0.
    size = size.expandedTo({ 1, 1 });
    const bool ok = pass([&](int index, const QImage &frame) {
        frames.images << (frame.size() == size ? frame
                                               : frame.scaled(size, Qt::IgnoreAspectRatio,
                                                              Qt::SmoothTransformation));
        frames.delays << delays[index];
        return true;
    });
    return ok ? frames : HeldFrames();
}

} // namespace codec
