#include "sticker/frameprobe.h"

#include "codec/bytecap.h"
#include "sticker/stickerencoder.h"

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#include <memory>

namespace sticker {

namespace {

// How many first frames foretell the first full encode: see count().
constexpr int MostFrames = 16;
constexpr int VideoFrames = 12;
// A probe stops once the whole is foretold this far over the limit, however the frames it has
// yet to encode turn out: it then tells no more than that the quality is far over.
constexpr double ClearlyOver = 3.0;

} // namespace

FrameProbe::FrameProbe(codec::Format format, const codec::FrameStream &frames, qint64 limit)
    : m_format(format)
    , m_frames(frames)
    , m_limit(limit)
{
}

// An eighth of the frames, at least 4 and at most 16; of a video, at least 12 (or half). VP9's
// first frames lean on the key frame alone, and its golden frames every eight or so cost two to
// five times as much: from fewer than a dozen frames its probes foretold the benchmark's
// animations at 0.57 to 0.93 of their size.
int FrameProbe::count() const
{
    const int count = std::clamp(m_frames.count() / 8, FewestFrames, MostFrames);
    return m_format == codec::Format::WebM
        ? std::max(count, std::min(VideoFrames, m_frames.count() / 2))
        : count;
}

// From the first frame and the first few: the first frame is whole, each after it adds about
// what those few added. A first frame alone over the limit is all it takes to know the whole is.
double FrameProbe::foretold(int quality, const std::atomic<bool> &stop) const
{
    const int few = count();
    const auto bytesOf = [&](int frames, codec::ByteCap *cap) {
        return StickerEncoder::encodeFirst(m_format, m_frames, frames, quality, stop, cap).size();
    };
    const qint64 one = bytesOf(1, nullptr);
    if (one <= 0 || one > m_limit)
        return double(one) * m_frames.count();
    const double growth = double(m_frames.count() - 1) / (few - 1);
    // The few frames' bytes past which the whole is clearly over (a photograph at its best
    // quality: a frame of it may take as long as ten frames in fewer colours).
    codec::ByteCap cap;
    cap.limit = one + qint64((ClearlyOver * m_limit - one) / growth);
    const qint64 written = bytesOf(few, &cap);
    const qint64 fewBytes = cap.stopped() ? cap.projected(few) : written;
    if (fewBytes <= 0)
        return 0;
    return one + double(std::max<qint64>(fewBytes - one, 0)) * growth;
}

FrameProbe::BestAndFloor FrameProbe::bestAndFloor(int floor, double aimed, double farOver,
                                                  bool atOnce,
                                                  const std::atomic<bool> &cancelled) const
{
    BestAndFloor probed;
    if (!atOnce) {
        probed.best = foretold(100, cancelled);
        if (*probed.best > aimed && !cancelled)
            probed.floor = foretold(floor, cancelled);
        return probed;
    }
    std::atomic<bool> stopFloor = false, stopBest = false;
    double floorBytes = 0, bestBytes = 0;
    const std::unique_ptr<QThread> floorProbe(
        QThread::create([&] { floorBytes = foretold(floor, stopFloor); }));
    const std::unique_ptr<QThread> bestProbe(
        QThread::create([&] { bestBytes = foretold(100, stopBest); }));
    floorProbe->start();
    bestProbe->start();
    bool floorDone = false, bestDone = false;
    while (!floorDone || !bestDone) {
        floorDone = floorDone || floorProbe->wait(QDeadlineTimer(10));
        bestDone = bestDone || bestProbe->wait(QDeadlineTimer(10));
        // Each stops only while it runs: what ended before it was told to is known.
        if (!floorDone)
            stopFloor = stopFloor || cancelled || (bestDone && !stopBest && bestBytes <= aimed);
        if (!bestDone)
            stopBest = stopBest || cancelled
                || (farOver > 0 && floorDone && !stopFloor && floorBytes > farOver);
    }
    if (!stopBest)
        probed.best = bestBytes;
    if (!stopFloor)
        probed.floor = floorBytes;
    return probed;
}

} // namespace sticker
