#include "sticker/stickersearch.h"

#include "codec/animationreader.h"
#include "sticker/paintedframes.h"
#include "sticker/qualityrange.h"
#include "sticker/sizemodel.h"
#include "sticker/stickerencoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>

namespace sticker {

namespace {

constexpr int AttemptsPerSetting = 4;
// An eighth of an animation, at least 4 frames and at most 16, foretell its first full encode.
constexpr int ProbeFrames = 4;
constexpr int MostProbeFrames = 16;
// Foretold from probes this far over the limit, a quality is not encoded whole: probes miss by
// less than this on the benchmark's animations.
constexpr double FarOver = 1.3;
// Foretold to fit under this share of the limit, an encode gets no second candidate beside it.
constexpr double Hedged = 0.85;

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

// The first frames alone, as a pass of its own that ends there.
codec::FrameStream firstFrames(const codec::FrameStream &frames, int count)
{
    codec::FrameStream first = frames;
    first.delays = frames.delays.mid(0, count);
    first.pass = [frames, count](const codec::FrameStream::Take &take) {
        int taken = 0;
        frames.pass([&](int index, const QImage &frame) {
            if (index >= count || !take(index, frame))
                return false;
            return ++taken < count;
        });
        return taken == count;
    };
    return first;
}

// The bytes of the whole animation at a quality, foretold from its first frame and its first
// few: the first frame is whole, each after it adds about what those few added. A first frame
// alone over the limit is all it takes to know the whole is.
double foretold(Format format, const codec::FrameStream &frames, int count, int quality,
                qint64 limit, const std::atomic<bool> &cancelled)
{
    const qint64 one
        = StickerEncoder::encode(format, firstFrames(frames, 1), quality, cancelled).size();
    if (one <= 0 || one > limit)
        return one * frames.count();
    const qint64 few
        = StickerEncoder::encode(format, firstFrames(frames, count), quality, cancelled).size();
    if (few <= 0)
        return 0;
    return one + double(std::max<qint64>(few - one, 0)) * (frames.count() - 1) / (count - 1);
}

// Foretells the first full encode's quality from the first frames encoded at the best quality
// and, where the whole would not fit so, at lower ones: a small share of a full encode, against
// a full encode at the best quality that may be far over the limit (a lossless WebP cannot stop
// early). Returns the bytes foretold at the best quality.
double probe(const codec::FrameStream &frames, Format format, const QualityRange &range,
             SizeModel &model, double pixels, qint64 limit, const std::atomic<bool> &cancelled)
{
    const int count = std::clamp(frames.count() / 8, ProbeFrames, MostProbeFrames);
    const double best = foretold(format, frames, count, 100, limit, cancelled);
    model.add(100, best, pixels, SizeModel::Kind::Probe);
    if (best <= QualityRange::Aim * limit)
        return best;
    // WebP's best is lossless, a mode of its own: two lossy qualities, where its files grow
    // fastest, tell the slope.
    const QList<int> lossy
        = format == Format::WebP ? QList<int> { 75, 90 } : QList<int> { range.next(model, pixels) };
    for (const int quality : lossy) {
        if (quality >= 0 && quality < 100 && !cancelled)
            model.add(quality, foretold(format, frames, count, quality, limit, cancelled), pixels,
                      SizeModel::Kind::Probe);
    }
    return best;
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
                           const Reports &reports, qint64 maxHeldBytes) const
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
    PaintedFrames painted(picture, painter, cancelled,
                          maxHeldBytes < 0 ? PaintedFrames::MaxHeldBytes : maxHeldBytes);
    const QList<double> scales = scalesDownTo(m_target.minScaleFor(picture.size));
    const QList<int> frameTimes = frameTimesUpTo(timed, m_target.minFrames);
    const int planned = int(scales.size() * frameTimes.size()) * AttemptsPerSetting;
    if (reports.painted) {
        // Painted once for the first encode too, where the frames are held.
        const codec::FrameStream first = painted.at(timed.firstOnly(), scales.first());
        const codec::HeldFrames shown = first.held(PreviewSize, MaxPreviewBytes);
        if (!shown.images.isEmpty())
            reports.painted(shown);
    }

    // The bytes per pixel at the floor of the last setting that gave way: a smaller size
    // foretold not to fit even there is passed over.
    double floorPerPixel = 0;
    SizeModel model(sticker.format);
    // Encoders of one thread get a second candidate at once on the other core.
    const bool parallel = sticker.format == Format::Apng || sticker.format == Format::WebP;
    for (qsizetype f = 0; f < frameTimes.size(); ++f) {
        for (qsizetype s = 0; s < scales.size(); ++s) {
            if (cancelled)
                return {};
            const bool smallest = s == scales.size() - 1;
            const FrameTiming timing = timed.atMostEvery(frameTimes[f]);
            const QSize canvas = painted.canvasSize(scales[s]);
            const double pixels = double(canvas.width()) * canvas.height() * timing.count();
            // A smaller size or fewer frames foretold not to fit even at the floor are passed
            // over; the smallest size is tried before the frame rate gives way.
            const bool last = smallest && f == frameTimes.size() - 1;
            if (!last && (!smallest || scales.size() == 1)
                && floorPerPixel * pixels > sticker.limit)
                continue;
            codec::FrameStream frames = painted.at(timing, scales[s]);
            if (m_target.maxPlays > 0)
                frames.loopCount = m_target.loopCountFor(frames.totalMs());
            // At the last setting any quality will do rather than nothing.
            const int floor = last ? 0 : StickerEncoder::floorQuality(sticker.format);
            QualityRange range { floor, sticker.limit };
            if (model.isEmpty() && sticker.limit > 0 && frames.count() >= 2 * ProbeFrames) {
                // Far over at the best quality: not worth a full encode; near the limit, the
                // best is tried first, as it may yet fit.
                const double best
                    = probe(frames, sticker.format, range, model, pixels, sticker.limit, cancelled);
                if (best > FarOver * sticker.limit)
                    range.tried(100, -1);
                else
                    range.tryFirst(100);
            }
            QByteArray best;
            // An encode of the quality given, stopped past the limit, told to the range.
            struct Tried
            {
                int quality = -1;
                QByteArray bytes;
                codec::ByteCap cap;
            };
            const auto encode = [&](Tried &tried, const std::atomic<bool> &stop) {
                tried.cap.limit = sticker.limit;
                tried.bytes = StickerEncoder::encode(sticker.format, frames, tried.quality, stop,
                                                     &tried.cap);
            };
            const auto told = [&](Tried &tried) {
                const qint64 made = tried.cap.stopped() ? tried.cap.written : tried.bytes.size();
                sticker.attempts << Attempt { tried.quality, scales[s], frameTimes[f], made };
                if (reports.progress)
                    reports.progress(int(sticker.attempts.size()), planned);
                // The whole file's size, as far as it was written.
                const double whole
                    = tried.cap.stopped() ? tried.cap.projected(frames.count()) : made;
                model.add(tried.quality, whole, pixels);
                range.tried(tried.quality, tried.bytes.isEmpty() ? -1 : made);
                if (!tried.bytes.isEmpty() && tried.quality == range.fits())
                    best = std::move(tried.bytes);
                else if (tried.bytes.isEmpty() && tried.quality <= floor)
                    floorPerPixel = whole / pixels;
            };
            // The floor foretold far over: the size or frame rate gives way at once.
            const auto foretoldOver = [&](int quality) {
                const std::optional<double> bytes = model.bytesAt(quality, pixels);
                return quality <= floor && floor > 0 && bytes && *bytes > FarOver * sticker.limit
                    ? *bytes
                    : 0.0;
            };
            for (int quality; (quality = range.next(model, pixels)) >= 0;) {
                if (const double over = foretoldOver(quality); over > 0) {
                    floorPerPixel = over / pixels;
                    range.tried(quality, -1);
                    continue;
                }
                Tried first { quality }, second;
                const std::optional<double> foretold = model.bytesAt(quality, pixels);
                if (parallel && (!foretold || *foretold > Hedged * sticker.limit)) {
                    // The other core encodes what would come next if this did not fit.
                    QualityRange ifOver = range;
                    ifOver.tried(quality, -1);
                    second.quality = ifOver.next(model, pixels);
                    if (second.quality >= 0 && foretoldOver(second.quality) > 0)
                        second.quality = -1;
                }
                // Stopped once the first fits, as the second is then of no use.
                std::atomic<bool> secondStopped = false;
                std::future<void> other;
                if (second.quality >= 0)
                    other = std::async(std::launch::async, encode, std::ref(second),
                                       std::cref(secondStopped));
                encode(first, cancelled);
                if (other.valid()) {
                    secondStopped = cancelled || !first.bytes.isEmpty();
                    // A cancel while the second goes on stops it too.
                    while (other.wait_for(std::chrono::milliseconds(20))
                           != std::future_status::ready)
                        secondStopped = secondStopped || cancelled;
                }
                if (cancelled)
                    return {};
                told(first);
                if (second.quality >= 0 && !secondStopped)
                    told(second);
            }
            if (best.isEmpty())
                continue;
            sticker.ok = true;
            sticker.bytes = best;
            sticker.quality = range.fits();
            sticker.size = frames.size;
            sticker.scale = scales[s];
            sticker.minFrameMs = frameTimes[f];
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
    }
    return sticker;
}

} // namespace sticker
