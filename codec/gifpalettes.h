#pragma once

#include "codec/gifpalette.h"
#include "codec/quantizer.h"

#include <QImage>
#include <QRegion>
#include <deque>
#include <optional>
#include <vector>

namespace codec {

// Chooses the palettes of an animated GIF's frames, in two passes over them. Frames keep their
// exact colours wherever a palette holds them all: one palette shared by every frame when it
// can, else the frame's own; pixels a frame leaves as the frame before need no colour at all.
// A frame of a few colours too many (a text's soft edge over a moving picture) gets a palette of
// its most frequent colours, the rare ones shown by their nearest. Frames of more colours share
// one palette made (by libimagequant) from a histogram of all of them; a frame that palette shows
// badly gets one of its own (learnt from the counts of its colours where they are some hundreds)
// while own palettes show frames clearly better. Nothing is dithered:
// error diffusion draws patterns over flat areas that the picture does not have, and moves them
// from frame to frame.
class GifPalettes
{
public:
    // One index stays free for the pixels left transparent.
    static constexpr int MaxColours = 255;

    // flat is where every frame holds the same few colours (a caption's balloon): those keep
    // their exact colours on every frame. No palette has more than maxColours. Without
    // framePalettes every frame shows in the shared palette: the file then has one table only,
    // which serves small files better than exact colours do. A rough shared palette serves
    // where only the size of the file is wanted.
    GifPalettes(const QRegion &flat, double minPsnr, double maxMeanDifference,
                int maxColours = MaxColours, bool framePalettes = true,
                PaletteEffort effort = PaletteEffort::Careful);
    GifPalettes(const GifPalettes &) = delete;
    GifPalettes &operator=(const GifPalettes &) = delete;

    // How many frames the first pass is to learn, where known: the shared palette of many then
    // learns a sample of each.
    void expectFrames(int count) { m_framesExpected = count; }
    // First pass, frame by frame; false if it failed. Pixels the mask (one byte a pixel, empty
    // for none) marks as clear count for nothing.
    bool learn(const QImage &frame, const std::vector<uint8_t> &clear = {});
    // Between the passes: settles the palette frames may share; false if it failed.
    bool settle();
    const std::optional<GifPalette> &shared() const { return m_shared; }

    // Second pass, in the same order: the frame as indices of the shared palette (own false)
    // or of a palette of its own. Pixels the mask (one byte a pixel, empty for none) marks as
    // still may get the index one past the palette's colours.
    bool map(const QImage &frame, const std::vector<uint8_t> &still, std::vector<uint8_t> &indices,
             GifPalette &palette, bool *own);

private:
    double remap(Quantizer &quantizer, const QImage &frame, const std::vector<uint8_t> &still,
                 std::vector<uint8_t> &indices, GifPalette &palette) const;
    double judged(const Fidelity &fidelity) const;
    bool quantize(const QImage &frame, const std::vector<uint8_t> &still,
                  std::vector<uint8_t> &indices, GifPalette &palette, bool *own,
                  std::optional<GifPalette::Counted> counted);

    QRegion m_flat;
    int m_maxColours;
    bool m_framePalettes;
    double m_minPsnr;
    double m_maxMeanDifference;
    std::optional<QList<QRgb>> m_flatColours; // known after the first frame
    Quantizer m_quantizer; // the shared palette's
    int m_framesInHistogram = 0;
    int m_framesExpected = 1;
    // The colours the first frame shows, and those every later frame changes to, while each
    // fits in one palette.
    std::optional<GifPalette> m_firstColours;
    std::optional<GifPalette> m_laterColours = GifPalette();
    // What the first pass learnt of each frame that the second has yet to map: the colours of
    // its changed pixels where a palette holds them all, else the palette of its most frequent
    // colours where they are few.
    struct Learnt
    {
        std::optional<QList<QRgb>> changed;
        std::optional<QList<QRgb>> popular;
        // The first frame's colours and their pixels, counted where the second pass maps.
        std::optional<GifPalette::Counted> counted;
    };
    std::deque<Learnt> m_toMap;
    QImage m_learnt; // the frame whose colours were learnt last
    std::optional<GifPalette> m_shared;
    // How much better than the shared palette the last frame's own palette showed it, in dB;
    // unknown until a frame has been shown both ways.
    std::optional<double> m_ownGain;
    int m_sinceSharedTried = 0;
};

} // namespace codec
