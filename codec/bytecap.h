#pragma once

#include <QtGlobal>
#include <algorithm>

namespace codec {

// A bound on the bytes of a file being written: the writer stops as soon as what it has written
// passes it, and the cap keeps how far it got, so that the caller can tell how large the whole
// file would have been.
struct ByteCap
{
    qint64 limit = 0; // 0: none
    qint64 written = 0; // where the writer stopped: the bytes it had written,
    int frames = 0; // holding this many frames

    bool stopped() const { return written > 0; }
    // Whether bytes, written for that many frames so far, pass the limit; remembers where.
    bool passedBy(qint64 bytes, int framesWritten)
    {
        if (limit <= 0 || bytes <= limit)
            return false;
        written = bytes;
        frames = framesWritten;
        return true;
    }
    // The whole file's size, as the frames written before it stopped foretell it.
    qint64 projected(int totalFrames) const
    {
        return written * std::max(totalFrames, 1) / std::max(frames, 1);
    }
};

} // namespace codec
