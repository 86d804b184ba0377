#pragma once

#include <QList>
#include <QtGlobal>
#include <algorithm>

namespace codec {

// A bound on the bytes of a file being written: the writer stops as soon as what it has written
// passes it, or, where the caller says how many frames the whole has, once a quarter of them (or
// of their change) foretell the whole well over it; the cap keeps how far it got, so that the
// caller can tell how large the whole file would have been.
struct ByteCap
{
    // Foretold this far over the limit, the whole is over: the frames written so far miss the
    // whole by less than this on the benchmark's animations, a quarter of them in.
    static constexpr double ForetoldOver = 1.15;

    qint64 limit = 0; // 0: none
    int total = 0; // the frames of the whole; 0: stop only once past the limit
    qint64 written = 0; // where the writer stopped: the bytes it had written,
    int frames = 0; // holding this many frames
    qint64 first = 0; // the bytes that held the first frame
    // How much of the change from frame to frame the first n frames hold, at n - 1, one for each
    // of the total; empty: each frame changes as much as another. A screen recording that types
    // in its middle made 477 KB where its first quarter of frames, as many, foretold 738.
    QList<double> changed;

    bool stopped() const { return written > 0; }
    // Whether bytes, written for that many frames so far, pass the limit or foretell the whole
    // over it; remembers where.
    bool passedBy(qint64 bytes, int framesWritten)
    {
        if (limit <= 0)
            return false;
        if (first == 0 && framesWritten >= 1)
            first = bytes;
        const bool over = bytes > limit
            || (total > 0 && framesWritten > 1 && 4 * shareOf(framesWritten, total) >= 1
                && whole(bytes, framesWritten, total) > ForetoldOver * limit);
        if (!over)
            return false;
        written = bytes;
        frames = framesWritten;
        return true;
    }
    // The whole file's size, as the frames written before it stopped foretell it: the first
    // frame once, each after it as those so far.
    qint64 projected(int totalFrames) const { return whole(written, frames, totalFrames); }

private:
    bool byChange(int totalFrames) const { return changed.size() == totalFrames; }
    double shareOf(int count, int totalFrames) const
    {
        return byChange(totalFrames) ? changed[count - 1] : double(count) / totalFrames;
    }
    qint64 whole(qint64 bytes, int count, int totalFrames) const
    {
        totalFrames = std::max(totalFrames, 1);
        if (first <= 0 || first > bytes || count <= 1)
            return bytes * totalFrames / std::max(count, 1);
        if (byChange(totalFrames) && changed[count - 1] > 0)
            return first + qint64(double(bytes - first) / changed[count - 1]);
        return first + qint64(double(bytes - first) * (totalFrames - 1) / (count - 1));
    }
};

} // namespace codec
