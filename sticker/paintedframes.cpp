/*
 * Hands out streams whose frames are painted on demand and kept for later passes while bytes
 * allow. A stream made by at() calls back into pass(), which serves held frames first and decodes
 * the picture for the rest, offering each new painting to hold(). One mutex guards the held images
 * and their byte count; another lets one thread paint at a time.
 */
#include "sticker/paintedframes.h"

#include <algorithm>

namespace sticker {

PaintedFrames::PaintedFrames(const codec::FrameStream &picture, const StickerPainter &painter,
                             const std::atomic<bool> &cancelled, FrameBudget &budget)
    : m_picture(picture)
    , m_painter(painter)
    , m_cancelled(cancelled)
    , m_budget(budget)
{
}

PaintedFrames::~PaintedFrames()
{
    m_budget.giveBack(m_heldBytes);
}

codec::FrameStream PaintedFrames::at(const FrameTiming &timing, double scale)
{
    codec::FrameStream frames;
    if (m_picture.isEmpty() || timing.sources.isEmpty())
        return frames;
    frames.size = canvasSize(scale);
    frames.delays = timing.delays;
    frames.loopCount = m_picture.loopCount;
    frames.pass = [this, timing, scale](const codec::FrameStream::Take &take) {
        return pass(timing, scale, take);
    };
    return frames;
}

// The timing's sources rise within a round (see FrameTiming::repeated): one pass over the
// picture gives a round's frames in order.
bool PaintedFrames::pass(const FrameTiming &timing, double scale,
                         const codec::FrameStream::Take &take)
{
    // A position in the timing, not a frame number of the picture: the taker is given this one.
    int next = 0;
    while (next < timing.count()) {
        const int roundStart = next;
        bool taken = true;
        // False means the frame is not held and next has not moved; a taker's refusal or a cancel
        // shows in taken instead.
        const auto takeHeld = [&] {
            const QImage painted = heldAt(scale, timing.sources[next]);
            if (painted.isNull())
                return false;
            taken = !m_cancelled && take(next, painted);
            ++next;
            return true;
        };
        while (next < timing.count() && takeHeld() && taken) { }
        if (!taken)
            return false;
        if (next == timing.count())
            return true;
        m_picture.pass([&](int source, const QImage &frame) {
            if (source != timing.sources[next])
                return true;
            QImage painted = heldAt(scale, source);
            if (painted.isNull()) {
                // The captions' laid-out text is shared and lays itself out lazily: one
                // painter at a time.
                const std::lock_guard painting(m_painting);
                painted = m_painter.paint(frame, scale);
                hold(scale, source, painted);
            }
            taken = !m_cancelled && take(next, painted);
            ++next;
            // Decoding ends once the next source is not further on: for sources 0, 2, 0, 2 it
            // stops after frame 2, and the outer loop starts the second round.
            return taken && next < timing.count() && timing.sources[next] > source;
        });
        // A round that moved nothing on would repeat for ever, as when the picture never delivers
        // the source awaited.
        if (!taken || next == roundStart)
            return false;
    }
    return true;
}

QImage PaintedFrames::heldAt(double scale, int source) const
{
    const std::lock_guard lock(m_mutex);
    const auto atScale = m_held.find(scale);
    // The scale is matched exactly, and a frame not held comes back as a null image.
    return atScale == m_held.end() ? QImage() : atScale->second.value(source);
}

void PaintedFrames::hold(double scale, int source, const QImage &painted)
{
    const std::lock_guard lock(m_mutex);
    const qint64 bytes = painted.sizeInBytes();
    if (!takeBytes(bytes)) {
        // The frames of other scales make room first: the search seldom goes back to them.
        for (auto it = m_held.begin(); it != m_held.end();) {
            if (it->first == scale) {
                ++it;
                continue;
            }
            qint64 freed = 0;
            for (const QImage &image : std::as_const(it->second))
                freed += image.sizeInBytes();
            // Images already handed out stay valid, since QImage shares its pixels by reference
            // count.
            m_heldBytes -= freed;
            m_budget.giveBack(freed);
            it = m_held.erase(it);
        }
        // Not holding the frame is no failure: a later pass paints it again.
        if (!takeBytes(bytes))
            return;
    }
    m_held[scale].insert(source, painted);
}

bool PaintedFrames::takeBytes(qint64 bytes)
{
    // The own bound is tested first, so that a refusal there takes nothing from the shared budget.
    // The caller holds m_mutex.
    if (m_heldBytes + bytes > MaxHeldBytes || !m_budget.take(bytes))
        return false;
    m_heldBytes += bytes;
    return true;
}

} // namespace sticker
