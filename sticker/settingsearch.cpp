#include "sticker/settingsearch.h"

#include "sticker/stickerencoder.h"

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#include <memory>
#include <utility>

namespace sticker {

namespace {

// Foretold from probes this far over the limit, a quality is not encoded whole: probes miss by
// less than this on the benchmark's animations.
constexpr double FarOver = 1.3;
// Foretold to fit under this share of the limit, an encode gets no second candidate beside it.
constexpr double Hedged = 0.85;
// Foretold under this share of the size aimed at, a setting's floor leaves the slope of a
// palette's files to decide the first encode.
constexpr double Roomy = 0.7;
const std::atomic<bool> Telling = true;

} // namespace

SettingSearch::SettingSearch(const Shared &shared, const codec::FrameStream &frames, double pixels,
                             int floor, double scale, int minFrameMs, bool held,
                             QList<double> changeShares)
    : m_shared(shared)
    , m_frames(frames)
    , m_pixels(pixels)
    , m_modelPixels(pixels)
    , m_floor(floor)
    , m_scale(scale)
    , m_minFrameMs(minFrameMs)
    , m_held(held)
    , m_changeShares(std::move(changeShares))
    , m_range(floor, shared.limit)
    , m_probe(shared.format, frames, shared.limit)
{
}

SettingSearch::Running::~Running()
{
    stopped = true;
    if (thread)
        thread->wait();
}

// Foretells the first full encode's quality from the first frames encoded at the best quality
// and, where the whole would not fit so, at lower ones: a small share of a full encode, against
// a full encode at the best quality that may be far over the limit (a lossless WebP cannot stop
// early). Far over at the best quality, that is not encoded whole; near the limit, it is tried
// first, as it may yet fit.
//
// The lower qualities: WebP's best is lossless, a mode of its own, so two lossy qualities,
// where its files grow fastest, tell the slope; VP9's, the one foretold from the best; a GIF's
// and an animated PNG's, the floor (see probeBestAndFloor()). Where the frames are held, every
// encoder but VP9 probes on both cores. WebP's lossless probe, on the other core, takes as long
// as both lossy ones and a third of a lossy encode: the encode they foretell, were lossless
// over, begins beside it, and is dropped where lossless turns out to fit. A later setting probes
// its own first frames where they tell more (see weighPixels() and probeTop()).
void SettingSearch::probe()
{
    const bool webp = m_shared.format == Format::WebP, apng = m_shared.format == Format::Apng;
    if (apng || m_shared.format == Format::Gif) {
        probeBestAndFloor();
        return;
    }
    const bool beside = m_held && webp;
    double best = 0;
    std::unique_ptr<QThread> other;
    if (beside) {
        other.reset(QThread::create([&] { best = m_probe.foretold(100, m_shared.cancelled); }));
        other->start();
    } else {
        best = m_probe.foretold(100, m_shared.cancelled);
        judgeBest(best);
        if (best <= QualityRange::Aim * m_shared.limit)
            return;
    }
    const QList<int> qualities
        = webp ? QList<int> { 75, 90 } : QList<int> { m_range.next(m_shared.model, m_pixels) };
    QList<std::pair<int, double>> lower;
    for (const int quality : qualities) {
        if (quality >= 0 && quality < 100 && !m_shared.cancelled)
            lower.append({ quality, m_probe.foretold(quality, m_shared.cancelled) });
    }
    // Told to the model only where the best does not fit, as where they are probed after it.
    const auto tell = [&](SizeModel &model) {
        for (const auto &[quality, bytes] : lower)
            model.add(quality, bytes, m_pixels, SizeModel::Kind::Probe);
    };
    if (other) {
        if (!other->isFinished() && !m_shared.cancelled) {
            SizeModel ifOver = m_shared.model;
            tell(ifOver);
            QualityRange range = m_range;
            range.tried(100, -1);
            if (const int next = worthEncoding(range, ifOver); next >= 0)
                m_ahead = start(next, true);
        }
        // The probe stops soon after a cancel.
        other->wait();
        judgeBest(best);
        if (best <= QualityRange::Aim * m_shared.limit) {
            m_ahead.reset();
            return;
        }
    }
    tell(m_shared.model);
    if (!lower.isEmpty() && lower.first().second > 0)
        m_shared.probed = Probed { lower.first().first, lower.first().second / m_pixels, m_scale };
    // Flat colours can make every lossy WebP larger than lossless: where one at 75 is, the floor
    // tells whether any lossy quality is of use.
    if (webp && !lower.isEmpty() && lower.first().second >= best && !m_shared.cancelled) {
        m_shared.model.add(m_floor, m_probe.foretold(m_floor, m_shared.cancelled), m_pixels,
                           SizeModel::Kind::Probe);
        if (m_shared.model.lossyNoSmaller())
            m_ahead.reset();
    }
}

// A GIF's and an animated PNG's best quality and floor, which a palette's sizes are foretold
// from better than from every colour's. An animated PNG's floor takes libimagequant's palette
// several times as long as every colour takes to write (the benchmark's cartoon for iMessage at
// 618 x 618: 750 against 200 ms), a GIF's best quality a sixth of a second a frame of a
// photograph: where the frames are held, the two are probed at once, one on each core, each
// stopped once the other tells it is of no use. Far over the limit at a GIF's floor, the size
// or frame rate gives way, whatever its best made: the model then takes its slope from the full
// encodes, however the two probes ended (were the floor far over and the best within the limit
// at once, bytes that fall as colours grow, the first to end would decide). An animated PNG's
// best keeps every colour, a mode of its own, which foretells itself at the next settings: it
// is always probed to its end.
void SettingSearch::probeBestAndFloor()
{
    const double aimed = QualityRange::Aim * m_shared.limit, farOver = FarOver * m_shared.limit;
    const bool bestApart = m_shared.model.bestApart();
    const FrameProbe::BestAndFloor probed = m_probe.bestAndFloor(
        m_floor, aimed, bestApart ? 0.0 : farOver, m_held, m_shared.cancelled);
    if (m_shared.cancelled)
        return;
    if (!probed.best || (!bestApart && probed.floor && *probed.floor > farOver)) {
        m_range.tried(100, -1);
    } else {
        judgeBest(*probed.best);
        if (*probed.best <= aimed)
            return;
    }
    if (!probed.floor || m_floor >= 100)
        return;
    m_shared.model.add(m_floor, *probed.floor, m_pixels, SizeModel::Kind::Probe);
    if (*probed.floor > 0)
        m_shared.probed = Probed { m_floor, *probed.floor / m_pixels, m_scale };
}

// A pixel at a smaller size takes other bytes than one at the size probed (a photograph's GIF
// at 0.72 of the size 0.9 times as many): the first frames, probed at the quality probed there,
// tell how many, in a sixth of a full encode (the first frame alone told it less well).
void SettingSearch::weighPixels()
{
    const Probed &probed = m_shared.probed;
    if (m_weighed || probed.quality < 0 || probed.scale == m_scale || m_shared.cancelled)
        return;
    m_weighed = true;
    const double perPixel = m_probe.foretold(probed.quality, m_shared.cancelled) / m_pixels;
    // Weighed only towards fewer bytes, and by half at most. Where a smaller size takes more a
    // pixel (flat shapes, whose edges grow denser), the weight foretells the floor, and a flat
    // GIF's floor may make more than a better quality (its palettes merge colours, and pixels
    // that stay still change): the 600-frame GIF of flat shapes at 0.72 of its size made 515 KB
    // at the floor against 491 KB at 41, and came out at 0.63 of the size where 0.72 fits.
    if (perPixel > 0 && !m_shared.cancelled)
        m_modelPixels = m_pixels * std::clamp(perPixel / probed.perPixel, 0.5, 1.0);
}

// Where an animated PNG probed its floor alone, nothing measured how fast its palette's files
// grow (0.5 % a quality step on the moving gradient, 1.6 % on the cartoon). Where the floor
// leaves room, the top of the palette's first frames tells whether it fits, then tried first.
void SettingSearch::probeTop()
{
    SizeModel &model = m_shared.model;
    const bool palette = m_shared.format == Format::Gif || m_shared.format == Format::Apng;
    if (!palette || m_ahead || m_shared.limit <= 0 || model.slopeMeasured() || m_shared.cancelled)
        return;
    const double aimed = QualityRange::Aim * m_shared.limit;
    const std::optional<double> floorBytes = model.bytesAt(m_floor, m_modelPixels);
    // Its first frame, whole, takes long: more than a sixth of the frames (the photograph for
    // iMessage at 5 a second: 4 of 16) take half an encode, more than it may save.
    if (!floorBytes || *floorBytes > Roomy * aimed || 6 * m_probe.count() > m_frames.count())
        return;
    const int top = model.bestApart() ? 99 : 100;
    const double bytes = m_probe.foretold(top, m_shared.cancelled);
    if (m_shared.cancelled || bytes <= 0)
        return;
    model.add(top, bytes, m_modelPixels, SizeModel::Kind::Probe);
    if (bytes <= aimed)
        m_range.tryFirst(top);
}

// The best quality is not encoded whole where it is foretold far over the limit; else first.
// VP9's probes foretell low even of a dozen frames (on the benchmark's animations 0.87 to 0.97 of
// the whole): one foretold over the limit is.
void SettingSearch::judgeBest(double best)
{
    m_bestBytes = best;
    m_shared.model.add(100, best, m_pixels, SizeModel::Kind::Probe);
    if (best > (m_shared.format == Format::WebM ? 1.0 : FarOver) * m_shared.limit)
        m_range.tried(100, -1);
    else
        m_range.tryFirst(100);
}

void SettingSearch::encode(Tried &tried, const std::atomic<bool> &stop,
                           const std::atomic<bool> &telling) const
{
    tried.cap.limit = m_shared.limit;
    tried.cap.total = m_frames.count();
    tried.cap.changed = m_changeShares;
    StickerEncoder::Progress progress;
    if (m_shared.encoding)
        progress = [this, &telling](double done) {
            if (telling)
                m_shared.encoding(done);
        };
    tried.bytes = StickerEncoder::encode(m_shared.format, m_frames, tried.quality, stop, &tried.cap,
                                         progress);
}

void SettingSearch::announce() const
{
    if (m_shared.began)
        m_shared.began();
}

std::unique_ptr<SettingSearch::Running> SettingSearch::start(int quality, bool telling) const
{
    auto running = std::make_unique<Running>();
    running->tried.quality = quality;
    running->telling = telling;
    running->announced = telling;
    if (telling)
        announce();
    Running *encoding = running.get();
    running->thread.reset(QThread::create(
        [this, encoding] { encode(encoding->tried, encoding->stopped, encoding->telling); }));
    running->thread->start();
    return running;
}

void SettingSearch::finish(Running &running, bool stop) const
{
    running.stopped = running.stopped || stop || m_shared.cancelled;
    while (!running.thread->wait(QDeadlineTimer(20)))
        running.stopped = running.stopped || m_shared.cancelled;
}

void SettingSearch::told(Tried &tried)
{
    const qint64 made = tried.cap.stopped() ? tried.cap.written : tried.bytes.size();
    m_shared.attempts << Attempt { tried.quality, m_scale, m_minFrameMs, made };
    // The whole file's size, as far as it was written.
    const double whole = tried.cap.stopped() ? tried.cap.projected(m_frames.count()) : made;
    m_shared.model.add(tried.quality, whole, m_modelPixels);
    if (tried.quality >= 100)
        m_bestBytes = whole;
    m_range.tried(tried.quality, tried.bytes.isEmpty() ? -1 : made);
    if (!tried.bytes.isEmpty() && tried.quality == m_range.fits())
        m_best = std::move(tried.bytes);
    else if (tried.bytes.isEmpty() && tried.quality <= m_floor)
        m_floorPerPixel = whole / m_pixels;
}

// The next quality of the range, where it is not the floor foretold far over the limit; else -1.
int SettingSearch::worthEncoding(const QualityRange &range, const SizeModel &model) const
{
    const int quality = range.next(model, m_modelPixels);
    return quality >= 0 && foretoldOver(quality, model) == 0 ? quality : -1;
}

// The floor's bytes where they are foretold far over the limit; else 0.
double SettingSearch::foretoldOver(int quality, const SizeModel &model) const
{
    const std::optional<double> bytes = model.bytesAt(quality, m_modelPixels);
    return quality <= m_floor && m_floor > 0 && bytes && *bytes > FarOver * m_shared.limit ? *bytes
                                                                                           : 0.0;
}

// The quality to try after one at quality, were that over the limit: chosen before its result
// is known, so that it may be encoded beside it; -1 where the next is chosen once it is known
// (as when quality is foretold to fit).
int SettingSearch::afterOver(int quality) const
{
    const std::optional<double> foretold = m_shared.model.bytesAt(quality, m_modelPixels);
    if (foretold && *foretold <= Hedged * m_shared.limit)
        return -1;
    QualityRange ifOver = m_range;
    ifOver.tried(quality, -1);
    return worthEncoding(ifOver, m_shared.model);
}

void SettingSearch::planFirst()
{
    weighPixels();
    const int quality = worthEncoding(m_range, m_shared.model);
    if (quality < 0)
        return;
    m_range.tryFirst(quality);
    if (m_held)
        m_ahead = start(quality, false);
}

QByteArray SettingSearch::run()
{
    const std::atomic<bool> &cancelled = m_shared.cancelled;
    if (m_shared.model.isEmpty() && m_shared.limit > 0
        && m_frames.count() >= 2 * FrameProbe::FewestFrames)
        probe();
    else {
        weighPixels();
        probeTop();
    }
    // Where no lossy WebP is smaller than lossless, lossless alone is tried: where it does not
    // fit, the size or frame rate gives way.
    const bool losslessOnly = m_shared.model.lossyNoSmaller();
    if (losslessOnly)
        m_range.tryFirst(100);
    for (int quality; (quality = m_range.next(m_shared.model, m_modelPixels)) >= 0;) {
        if (losslessOnly && quality < 100) {
            if (m_bestBytes > 0)
                m_floorPerPixel = m_bestBytes / m_pixels;
            break;
        }
        if (const double over = foretoldOver(quality, m_shared.model); over > 0) {
            // The size or frame rate gives way at once.
            m_floorPerPixel = over / m_pixels;
            m_range.tried(quality, -1);
            continue;
        }
        const int secondQuality = losslessOnly ? -1 : afterOver(quality);
        // A second encode beside one that keeps both cores busy would only slow it.
        const bool oneThread = StickerEncoder::onOneThread(m_shared.format, quality);
        // Nothing is tried here after the floor: the next setting's first encode may begin.
        if (oneThread && quality <= m_floor && secondQuality < 0 && m_beforeFloor)
            std::exchange(m_beforeFloor, nullptr)();
        // Encoded on the other core at once, and stopped once the first fits, as it is then of
        // no use; else after the first, where that did not fit. Either way the same encodes.
        const bool beside = secondQuality >= 0 && oneThread && m_held;
        std::unique_ptr<Running> first, other, ahead = std::move(m_ahead);
        if (ahead && ahead->tried.quality == quality)
            first = std::move(ahead);
        else if (ahead && beside && ahead->tried.quality == secondQuality)
            other = std::move(ahead);
        if (other)
            other->telling = false;
        ahead.reset();
        if (beside && !other)
            other = start(secondQuality, false);
        // The encode beside it is part of the same step: only this one tells its progress.
        Tried tried;
        if (first) {
            // Begun silently beside the setting before, it is now the step under way; it may
            // have ended already, and then tells so.
            const bool silent = !first->announced;
            if (silent)
                announce();
            first->telling = true;
            finish(*first, false);
            if (silent && m_shared.encoding)
                m_shared.encoding(1.0);
            tried = std::move(first->tried);
        } else {
            tried.quality = quality;
            announce();
            encode(tried, cancelled, Telling);
        }
        const bool fitted = !tried.bytes.isEmpty();
        if (other)
            finish(*other, fitted);
        if (cancelled)
            return {};
        told(tried);
        if (fitted || secondQuality < 0)
            continue;
        Tried second;
        if (other) {
            second = std::move(other->tried);
        } else {
            second.quality = secondQuality;
            announce();
            encode(second, cancelled, Telling);
        }
        if (cancelled)
            return {};
        told(second);
    }
    return m_best;
}

} // namespace sticker
