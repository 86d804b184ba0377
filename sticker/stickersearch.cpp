#include "sticker/stickersearch.h"

#include "codec/animationreader.h"
#include "codec/framechange.h"
#include "sticker/paintedframes.h"
#include "sticker/settingsearch.h"
#include "sticker/stickerencoder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace sticker {

static_assert(StickerSearch::HeldAtOnceBytes == PaintedFrames::MaxHeldBytes * 3 / 2);

namespace {

// The scales the search goes down through, largest first.
QList<double> scalesDownTo(double lowest)
{
    QList<double> scales { 1.0 };
    while (scales.last() * 0.85 > lowest)
        scales << scales.last() * 0.85;
    if (lowest < 1.0)
        scales << lowest;
    return scales;
}

// The shortest frame times the search goes up through: as given first, 5 frames a second last,
// never fewer frames than the target takes.
QList<int> frameTimesUpTo(const FrameTiming &frames, int minFrames)
{
    QList<int> times { 0 };
    if (!frames.isAnimated())
        return times;
    for (const int ms : { 50, 67, 100, 143, 1000 / StickerSearch::LowestFps }) {
        const int count = frames.atMostEvery(ms).count();
        if (count < frames.atMostEvery(times.last()).count() && count >= minFrames)
            times << ms;
    }
    return times;
}

} // namespace

StickerSearch::StickerSearch(const Target &target, const QList<balloon::Caption> &captions,
                             LongAnimation longAnimation, Preview preview)
    : m_target(target)
    , m_captions(captions)
    , m_long(longAnimation)
    , m_preview(preview)
{
}

FrameTiming StickerSearch::asPlayed(const codec::FrameStream &picture) const
{
    FrameTiming timed = FrameTiming::of(picture.delays);
    if (m_target.stillOnly && timed.isAnimated())
        timed = timed.firstOnly();
    if (!timed.isAnimated())
        return timed;
    // Too few frames play again, rather than showing one frame twice in a row.
    if (timed.count() < m_target.minFrames)
        timed = timed.repeated((m_target.minFrames + timed.count() - 1) / timed.count());
    if (m_target.maxMs > 0 && timed.totalMs() > m_target.maxMs) {
        const FrameTiming start = timed.firstMs(m_target.maxMs);
        timed = m_long == LongAnimation::SpeedUp || start.count() < m_target.minFrames
            ? timed.spedUpTo(m_target.maxMs)
            : start;
    }
    const int fastest = m_target.maxFps > 0 ? (1000 + m_target.maxFps - 1) / m_target.maxFps : 0;
    return timed.atMostEvery(std::max(fastest, m_target.minFrameMs))
        .atMostFrames(m_target.maxFrames);
}

Sticker StickerSearch::run(const codec::FrameStream &picture, const std::atomic<bool> &cancelled,
                           const Reports &reports, FrameBudget *budget) const
{
    Sticker sticker;
    if (picture.isEmpty())
        return sticker;
    const FrameTiming timed = asPlayed(picture);
    const bool animated = timed.isAnimated();
    sticker.format = m_target.formatFor(animated);
    sticker.limit = m_target.limitFor(animated);
    sticker.sourceMs = animated ? picture.totalMs() : 0;
    sticker.tooLong = animated && m_target.maxMs > 0 && sticker.sourceMs > m_target.maxMs;
    sticker.firstFrameOnly = picture.isAnimated() && !animated;

    const StickerPainter painter(m_target, picture.size, m_captions);
    FrameBudget own(PaintedFrames::MaxHeldBytes);
    FrameBudget &held = budget ? *budget : own;
    PaintedFrames painted(picture, painter, cancelled, held);
    const QList<double> scales = scalesDownTo(m_target.minScaleFor(picture.size));
    const QList<int> frameTimes = frameTimesUpTo(timed, m_target.minFrames);
    if (reports.painted) {
        // Painted once for the first encode too, where the frames are held.
        const codec::FrameStream first = painted.at(timed.firstOnly(), scales.first());
        const codec::HeldFrames shown = first.held(PreviewSize, MaxPreviewBytes);
        if (!shown.images.isEmpty())
            reports.painted(shown);
    }
    // An encode stopped part way through foretells the whole by how much of the change it holds:
    // counted once the preview shows, as it takes a pass over the picture's frames.
    const QList<double> change = animated && sticker.limit > 0
        ? codec::changeAddedUp(picture, cancelled)
        : QList<double>();

    // The bytes per pixel at the floor of the last setting that gave way: a smaller size
    // foretold not to fit even there is passed over.
    double floorPerPixel = 0;
    SizeModel model(sticker.format);
    // Atomic: an encode begun during the probes tells its progress from a thread of its own.
    std::atomic<int> step = 0, percent = -1;
    const auto began = [&] {
        ++step;
        percent = -1;
    };
    const auto encoding = [&](double done) {
        const int now = int(done * 100);
        if (percent.exchange(now) != now && reports.progress)
            reports.progress(step, now);
    };
    SettingSearch::Probed probed;
    const SettingSearch::Shared shared { sticker.format, sticker.limit,    cancelled, model,
                                         probed,         sticker.attempts, began,     encoding };
    // The settings in the order tried: each frame rate at every size, largest first.
    const qsizetype settings = frameTimes.size() * scales.size();
    const auto isLast = [&](qsizetype i) {
        return i == settings - 1;
    };
    const auto timingAt = [&](qsizetype i) {
        return timed.atMostEvery(frameTimes[i / scales.size()]);
    };
    const auto pixelsAt = [&](qsizetype i) {
        const QSize canvas = painted.canvasSize(scales[i % scales.size()]);
        return double(canvas.width()) * canvas.height() * timingAt(i).count();
    };
    // A smaller size or fewer frames foretold not to fit even at the floor are passed over; the
    // smallest size is tried before the frame rate gives way.
    const auto passedOver = [&](qsizetype i) {
        const bool smallest = i % scales.size() == scales.size() - 1;
        return !isLast(i) && (!smallest || scales.size() == 1)
            && floorPerPixel * pixelsAt(i) > sticker.limit;
    };
    const auto settingAt = [&](qsizetype i) {
        const double scale = scales[i % scales.size()], pixels = pixelsAt(i);
        const FrameTiming timing = timingAt(i);
        codec::FrameStream frames = painted.at(timing, scale);
        if (m_target.maxPlays > 0)
            frames.loopCount = m_target.loopCountFor(frames.totalMs());
        // At the last setting any quality will do rather than nothing.
        const int floor = isLast(i) ? 0 : StickerEncoder::floorQuality(sticker.format);
        return std::make_unique<SettingSearch>(
            shared, frames, pixels, floor, scale, frameTimes[i / scales.size()],
            pixels * 4 <= painted.mostHeld(), timing.changeShares(change));
    };
    // The next setting, planned while the floor of the one before was encoded.
    std::unique_ptr<SettingSearch> planned;
    qsizetype plannedAt = -1;
    for (qsizetype i = 0; i < settings; ++i) {
        if (cancelled)
            return {};
        std::unique_ptr<SettingSearch> setting;
        if (plannedAt == i)
            setting = std::move(planned);
        planned.reset();
        plannedAt = -1;
        if (passedOver(i))
            continue;
        if (!setting)
            setting = settingAt(i);
        setting->setBeforeFloor([&, i] {
            for (qsizetype j = i + 1; j < settings && !cancelled; ++j) {
                if (!passedOver(j)) {
                    planned = settingAt(j);
                    plannedAt = j;
                    planned->planFirst();
                    return;
                }
            }
        });
        const QByteArray best = setting->run();
        if (cancelled)
            return {};
        if (setting->floorPerPixel() > 0)
            floorPerPixel = setting->floorPerPixel();
        if (best.isEmpty())
            continue;
        const codec::FrameStream &frames = setting->frames();
        sticker.ok = true;
        sticker.bytes = best;
        sticker.quality = setting->quality();
        sticker.size = frames.size;
        sticker.scale = setting->scale();
        sticker.minFrameMs = setting->minFrameMs();
        sticker.frameCount = frames.count();
        sticker.durationMs = animated ? frames.totalMs() : 0;
        sticker.plays = animated && frames.loopCount >= 0 ? frames.loopCount + 1 : 0;
        if (m_preview == Preview::None)
            return sticker;
        // What the file shows, where Qt reads it back; else what went into it.
        const bool readable = codec::PictureFormat::of(sticker.format).readBack;
        const codec::FrameStream file
            = readable ? codec::AnimationReader::stream(best, &cancelled) : frames;
        sticker.shown = (file.isEmpty() ? frames : file).held(PreviewSize, MaxPreviewBytes);
        return sticker;
    }
    return sticker;
}

} // namespace sticker
