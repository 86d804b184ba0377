#include "codec/gifpalettes.h"

#include <algorithm>
namespace codec {

namespace {

// libimagequant's speeds (1 to 10, 4 by default) for the shared palette and for a frame's own:
// measured on photographs, 6 takes half the time of 4 for 0.1 dB less; a frame's own palette
// shows one frame only, and 8 makes it in a quarter of the time.
constexpr int SharedSpeed = 6;
constexpr int FrameSpeed = 8;
// A frame the shared palette shows badly gets its own palette while own palettes show frames
// at least this much better (dB); meanwhile the shared palette is tried on every few frames.
constexpr double MinOwnGain = 2.0;
constexpr int RetrySharedEvery = 8;
// A frame of at most this many colours first tries a palette of its most frequent ones.
constexpr int MaxPopularColours = 1024;
// The shared palette learns a sample of about this many pixels of each frame of many: a pan
// across a photograph at 276 × 200, 20 frames, learnt from a quarter of its pixels got a
// palette as faithful (0.02 dB less) in a third of the time.
constexpr qsizetype SamplePixels = 1 << 14;
// More colours than this in the flat area are no longer a few flat colours.
constexpr int MaxFlatColours = 64;

GifPalette paletteOf(const Quantizer &quantizer)
{
    GifPalette palette;
    for (const QRgb colour : quantizer.palette())
        palette.add(qRgb(qRed(colour), qGreen(colour), qBlue(colour)));
    return palette;
}

} // namespace

GifPalettes::GifPalettes(const QRegion &flat, double minPsnr, double maxMeanDifference,
                         int maxColours, bool framePalettes, PaletteEffort effort)
    : m_flat(flat)
    , m_maxColours(std::clamp(maxColours, 2, MaxColours))
    , m_framePalettes(framePalettes)
    , m_minPsnr(minPsnr)
    , m_maxMeanDifference(maxMeanDifference)
    , m_quantizer(m_maxColours, Quantizer::speedFor(effort, SharedSpeed))
{
}

bool GifPalettes::learn(const QImage &frame, const std::vector<uint8_t> &clear)
{
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
    if (!m_flatColours) {
        const std::optional<GifPalette> inFlat = GifPalette::coloursOf(rgb, MaxFlatColours, m_flat);
        m_flatColours = inFlat ? inFlat->colours() : QList<QRgb>();
        for (const QRgb colour : std::as_const(*m_flatColours))
            m_quantizer.addFixed(colour);
    }
    const bool first = m_learnt.isNull();
    const std::vector<uint8_t> still
        = first ? std::vector<uint8_t>() : GifPalette::stillPixels(m_learnt, rgb);
    // One count of the changed pixels' colours tells both whether a palette holds them all and,
    // where not, which are the most frequent.
    std::optional<GifPalette::Counted> counted
        = GifPalette::countColours(rgb, MaxPopularColours, still);
    const std::optional<GifPalette> changed = counted && counted->colours.size() <= m_maxColours
        ? std::optional(GifPalette::of(counted->colours))
        : std::nullopt;
    m_learnt = rgb;
    if (first)
        m_firstColours = changed;
    else if (!changed || (m_laterColours && !m_laterColours->addAll(*changed, m_maxColours)))
        m_laterColours.reset();
    // Shown in its own exact colours, a frame needs no share of the histogram; nor does one whose
    // changed pixels its most frequent colours will show (a text's soft edge over a moving
    // picture brings a few colours more on every frame).
    Learnt learnt { changed ? std::optional(counted->colours) : std::nullopt, std::nullopt,
                    std::nullopt };
    bool added = true;
    if (m_framePalettes && !changed && counted) {
        learnt.popular = GifPalette::mostFrequent(*counted, m_maxColours, *m_flatColours).colours();
        // The second pass maps every pixel of the first frame, those counted here.
        if (first)
            learnt.counted = std::move(counted);
    } else if (!m_framePalettes || !changed) {
        added = m_quantizer.learnSample(rgb, m_framesInHistogram, m_framesExpected, SamplePixels,
                                        clear);
        m_framesInHistogram += added;
    }
    m_toMap.push_back(std::move(learnt));
    return added;
}

bool GifPalettes::settle()
{
    if (m_laterColours && m_firstColours && m_laterColours->addAll(*m_firstColours, m_maxColours)) {
        m_shared = std::move(m_laterColours);
    } else if (m_framePalettes && m_laterColours && m_laterColours->count() > 0) {
        // The first frame gets a palette of its own.
        m_shared = std::move(m_laterColours);
    } else if (m_framesInHistogram > 0) {
        if (!m_quantizer.settle())
            return false;
        m_shared = paletteOf(m_quantizer);
    }
    return true;
}

bool GifPalettes::map(const QImage &frame, const std::vector<uint8_t> &still,
                      std::vector<uint8_t> &indices, GifPalette &palette, bool *own)
{
    *own = false;
    // The first pass saw which colours the changed pixels have; the second sees the same
    // pixels, or more of them in a frame with clear ones. A palette that lacks one of those
    // colours cannot show the frame exactly.
    Learnt learnt { QList<QRgb>(), std::nullopt, std::nullopt };
    if (!m_toMap.empty()) {
        learnt = std::move(m_toMap.front());
        m_toMap.pop_front();
    }
    const auto holdsChanged = [&learnt](const GifPalette &palette) {
        return learnt.changed
            && std::all_of(learnt.changed->cbegin(), learnt.changed->cend(),
                           [&palette](QRgb colour) { return palette.contains(colour); });
    };
    if (m_shared && holdsChanged(*m_shared)
        && m_shared->mapExactly(frame, indices, still, uint8_t(m_shared->count())))
        return true;
    if (!m_framePalettes)
        return m_quantizer.isSettled() && remap(m_quantizer, frame, still, indices, palette) >= 0;
    if (learnt.changed) {
        GifPalette exact = GifPalette::of(*learnt.changed);
        bool mapped = exact.mapExactly(frame, indices, still, uint8_t(exact.count()));
        if (!mapped) {
            if (std::optional<GifPalette> all = GifPalette::coloursOf(frame, m_maxColours, still)) {
                exact = std::move(*all);
                mapped = exact.mapExactly(frame, indices, still, uint8_t(exact.count()));
            }
        }
        if (mapped) {
            *own = true;
            palette = std::move(exact);
            return true;
        }
    }
    // Counted already, the first frame's pixels are mapped only to a palette that serves.
    std::optional<GifPalette::Counted> counted
        = still.empty() ? std::move(learnt.counted) : std::nullopt;
    const auto serves = [this](const Fidelity &fidelity) {
        return judged(fidelity) >= m_minPsnr;
    };
    // A few colours too many (a sticker's own and the balloon's): its most frequent colours,
    // the rare ones shown by their nearest.
    if (learnt.popular) {
        GifPalette popular = GifPalette::of(*learnt.popular);
        if ((!counted || serves(popular.nearestFidelity(*counted)))
            && serves(popular.mapNearest(frame, indices, still, uint8_t(popular.count())))) {
            *own = true;
            palette = std::move(popular);
            return true;
        }
    }
    return quantize(frame, still, indices, palette, own, std::move(counted));
}

// Maps the frame to the quantizer's palette, undithered; the PSNR, or -1 if it failed. Still
// pixels show as the frame before showed them, whatever the palette: they do not count.
double GifPalettes::remap(Quantizer &quantizer, const QImage &frame,
                          const std::vector<uint8_t> &still, std::vector<uint8_t> &indices,
                          GifPalette &palette) const
{
    palette = paletteOf(quantizer);
    if (!quantizer.map(frame, indices, 0))
        return -1;
    // The flat colours are in the palette as they are: every frame shows them exactly.
    palette.keepExact(frame, m_flat, indices);
    return judged(palette.fidelity(frame, indices, still));
}

// The PSNR, or under the least allowed where the mean difference is more than allowed.
double GifPalettes::judged(const Fidelity &fidelity) const
{
    return fidelity.meanDifference <= m_maxMeanDifference ? fidelity.psnr
                                                          : qMin(fidelity.psnr, m_minPsnr - 0.01);
}

// A palette for a frame of more colours than a palette holds: the shared one if it shows the
// frame well enough, else one of its own, unless own palettes have shown frames little better
// than the shared one (photographs: then the shared one is as good, smaller and quicker).
bool GifPalettes::quantize(const QImage &frame, const std::vector<uint8_t> &still,
                           std::vector<uint8_t> &indices, GifPalette &palette, bool *own,
                           std::optional<GifPalette::Counted> counted)
{
    // While own palettes serve much better, the shared one is tried only now and then.
    const bool tryShared = m_quantizer.isSettled()
        && (!m_ownGain || *m_ownGain < MinOwnGain || ++m_sinceSharedTried % RetrySharedEvery == 0);
    const double shared = tryShared ? remap(m_quantizer, frame, still, indices, palette) : -1;
    *own = shared < m_minPsnr && (shared < 0 || !m_ownGain || *m_ownGain >= MinOwnGain);
    if (!*own)
        return true;
    // Made while the frames before are written on the other cores.
    Quantizer local(m_maxColours, FrameSpeed, true);
    for (const QRgb colour : m_flatColours.value_or(QList<QRgb>()))
        local.addFixed(colour);
    std::vector<uint8_t> ownIndices(indices.size());
    GifPalette ownPalette;
    double psnr = -1;
    // A frame of some hundreds of colours (a text's soft edge over a picture of 256): a palette
    // learnt from the colours' counts is made in a fraction of the time one from the pixels
    // takes, and shows the frame better.
    if (!counted)
        counted = GifPalette::countColours(frame, MaxPopularColours, still);
    if (counted) {
        if (local.learnColours(counted->colours, counted->pixels) && local.settle()) {
            ownPalette = paletteOf(local);
            const Fidelity fidelity
                = ownPalette.mapNearest(frame, ownIndices, still, uint8_t(ownPalette.count()));
            psnr = judged(fidelity);
        }
    } else if (local.settleOn(frame)) {
        psnr = remap(local, frame, still, ownIndices, ownPalette);
    }
    if (shared >= 0 && psnr >= 0)
        m_ownGain = psnr - shared;
    if (psnr > shared) {
        indices.swap(ownIndices);
        palette = std::move(ownPalette);
    } else {
        *own = false;
    }
    return psnr >= 0 || shared >= 0;
}

} // namespace codec
