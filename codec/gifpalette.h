#pragma once

#include "codec/colourtable.h"
#include "codec/fidelity.h"

#include <QImage>
#include <QRegion>
#include <optional>
#include <vector>

namespace codec {

// A GIF colour table: at most 256 colours, each with its index, and frames mapped to it.
class GifPalette
{
public:
    int count() const { return int(m_rgb.size() / 3); }
    // The colours as GIF writes them, and one spare entry after them (for transparency).
    std::vector<uint8_t> tableWithSpare() const;
    bool contains(QRgb colour) const { return m_index.find(colour) != nullptr; }
    // In the order of their indices.
    QList<QRgb> colours() const;
    void add(QRgb colour);
    // Adds the other's colours; false (and left unchanged) if there would be more than most.
    bool addAll(const GifPalette &other, int most);

    // The image's (RGB32) own colours within the region (all of it if empty), when there are
    // no more than most.
    static std::optional<GifPalette> coloursOf(const QImage &image, int most,
                                               const QRegion &where = {});

    // The colours of the pixels a mask (one byte a pixel, row by row) does not skip, when there
    // are no more than most.
    static std::optional<GifPalette> coloursOf(const QImage &image, int most,
                                               const std::vector<uint8_t> &skip);

    // The frame as RGB32, and where it is clear (one byte a pixel, row by row; empty where no
    // pixel is): at most half covered. A clear pixel takes the colour of an opaque one beside or
    // above it, so that no palette learns a colour that never shows.
    static QImage opaqueOf(const QImage &frame, std::vector<uint8_t> *clear);

    // One byte a pixel, row by row: 1 where the frame (RGB32) has the colour the one before had.
    static std::vector<uint8_t> stillPixels(const QImage &before, const QImage &frame);
    // The rectangle of the pixels a mask (one byte a pixel, row by row) marks, or of those it
    // does not mark; empty where there are none.
    static QRect markedRect(const std::vector<uint8_t> &mask, int width, bool marked = true);

    // Every pixel as the index of its exact colour; false if one is not in the palette. Pixels
    // the mask skips (if there is a mask) may be missing: they get that index, as do all those
    // around the rectangle of the pixels it does not skip.
    bool mapExactly(const QImage &image, std::vector<uint8_t> &indices,
                    const std::vector<uint8_t> &skip = {}, uint8_t missing = 0) const;
    // The colours of the pixels a mask (one byte a pixel, empty for none) does not skip, in the
    // order met, and how many pixels have each; nullopt once there would be more than most.
    struct Counted
    {
        QList<QRgb> colours;
        std::vector<int> pixels;
    };
    static std::optional<Counted> countColours(const QImage &image, int most,
                                               const std::vector<uint8_t> &skip = {});
    // The colours in the order given.
    static GifPalette of(const QList<QRgb> &colours);
    // The fixed colours and then the most frequent of those counted, most in all: for a picture
    // of a few colours more than a palette holds, this keeps rare colours that an averaging
    // quantizer would blend, and is exact for all but the rarest.
    static GifPalette mostFrequent(const Counted &counted, int most, const QList<QRgb> &fixed);

    // Every pixel as the index of its exact colour, or else of the nearest one; how closely
    // that shows the pixels skip does not mark (one byte a pixel, empty for none). Skipped
    // pixels whose colour the palette lacks get the index missing.
    Fidelity mapNearest(const QImage &image, std::vector<uint8_t> &indices,
                        const std::vector<uint8_t> &skip = {}, uint8_t missing = 0) const;
    // How closely mapNearest() would show the pixels counted, from their counts alone.
    Fidelity nearestFidelity(const Counted &counted) const;

    // Pixels in the region whose colour the palette holds get that colour's index.
    void keepExact(const QImage &image, const QRegion &where, std::vector<uint8_t> &indices) const;

    // How closely the indexed pixels show the image, leaving out those skip marks (one byte a
    // pixel, empty for none).
    Fidelity fidelity(const QImage &image, const std::vector<uint8_t> &indices,
                      const std::vector<uint8_t> &skip = {}) const;

private:
    // Colours met in mapNearest() that keep their nearest for the rest of the image.
    static constexpr int MaxNearestKept = 4096;

    QRgb colourAt(int index) const
    {
        return qRgb(m_rgb[3 * index], m_rgb[3 * index + 1], m_rgb[3 * index + 2]);
    }
    int nearestOf(QRgb colour) const;
    bool addRow(const QRgb *line, int from, int to, const uint8_t *skipped, int most);
    static QRect mappedRect(const QImage &image, const std::vector<uint8_t> &skip,
                            std::vector<uint8_t> &indices, uint8_t missing);

    std::vector<uint8_t> m_rgb;
    ColourTable m_index { 256 };
};

} // namespace codec
