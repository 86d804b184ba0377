/*
 * Counts the pixels that differ between neighbouring frames in a single pass and notes the running
 * total at each frame. Of the frames, just the previous one is held between calls.
 */
#include "codec/framechange.h"

#include <cstring>

namespace codec {

namespace {

qint64 pixelsChanged(const QImage &before, const QImage &frame)
{
    // Frames of different sizes cannot be matched pixel by pixel, so the whole new frame counts as
    // changed.
    if (before.size() != frame.size())
        return qint64(frame.width()) * frame.height();
    // Pixels of 32 bits are the same where their words are: compared as they are, where both
    // frames are in one such format (as decoded frames are).
    const bool asThey = before.format() == frame.format() && frame.depth() == 32;
    // Once premultiplied, fully transparent pixels are equal whatever colour they carried.
    const QImage a = asThey ? before : before.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = asThey ? frame : frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qsizetype lineBytes = qsizetype(a.width()) * 4;
    qint64 changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const quint32 *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const quint32 *>(b.constScanLine(y));
        // One comparison settles a row without changes.
        if (std::memcmp(p, q, lineBytes) == 0)
            continue;
        for (int x = 0; x < a.width(); ++x)
            changed += p[x] != q[x];
    }
    return changed;
}

} // namespace

QList<double> changeAddedUp(const FrameStream &frames, const std::atomic<bool> &stop)
{
    QList<double> addedUp;
    addedUp.reserve(frames.count());
    QImage before;
    double total = 0;
    const bool passed = frames.pass([&](int, const QImage &frame) {
        if (stop)
            return false;
        if (!before.isNull())
            total += double(pixelsChanged(before, frame));
        // Changes of 10 and then 5 pixels give 0, 10, 15.
        addedUp << total;
        before = frame;
        return true;
    });
    // A list shorter than the frames' count could not be indexed by frame, so it is dropped.
    return passed && addedUp.size() == frames.count() ? addedUp : QList<double>();
}

} // namespace codec
