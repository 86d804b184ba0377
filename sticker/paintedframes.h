#pragma once

#include "codec/framestream.h"
#include "sticker/framebudget.h"
#include "sticker/frametiming.h"
#include "sticker/stickerpainter.h"

#include <QHash>
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

namespace sticker {

// A sticker's frames as the writers take them: the picture's frames painted onto the target's
// canvas at a scale, with the caption. Painted frames are held for the next encode while they
// fit within a budget (at most MaxHeldBytes, and what the budget, which searches running at once
// may share, has left); beyond it they are decoded and painted afresh for every pass, so that no
// picture, however many frames it decodes to, holds more. Each frame is resampled once, from
// the picture's own size straight to the size it has on the sticker. Passes over the frames may
// run on several threads at once.
class PaintedFrames
{
public:
    static constexpr qint64 MaxHeldBytes = 128 * 1024 * 1024;

    // The painter, cancelled and the budget must outlive this.
    PaintedFrames(const codec::FrameStream &picture, const StickerPainter &painter,
                  const std::atomic<bool> &cancelled, FrameBudget &budget);
    ~PaintedFrames();
    PaintedFrames(const PaintedFrames &) = delete;
    PaintedFrames &operator=(const PaintedFrames &) = delete;

    // The frames the timing shows at a share of the target's full size; valid while this is.
    codec::FrameStream at(const FrameTiming &timing, double scale);
    // The most this may hold: its own bound, or less where the budget is smaller.
    qint64 mostHeld() const { return std::min(MaxHeldBytes, m_budget.bytes()); }
    QSize canvasSize(double scale) const { return m_painter.canvasSize(scale); }

private:
    bool pass(const FrameTiming &timing, double scale, const codec::FrameStream::Take &take);
    QImage heldAt(double scale, int source) const;
    void hold(double scale, int source, const QImage &painted);
    bool takeBytes(qint64 bytes);

    codec::FrameStream m_picture;
    const StickerPainter &m_painter;
    const std::atomic<bool> &m_cancelled;
    FrameBudget &m_budget;
    mutable std::mutex m_mutex; // guards what is held
    std::mutex m_painting;
    // By scale, then by the picture's frame; only while they fit.
    std::map<double, QHash<int, QImage>> m_held;
    qint64 m_heldBytes = 0;
};

} // namespace sticker
