/*
 * Maps pixels to entries of a palette of at most 256 colours and measures how well the result
 * shows the image. Each colour is held twice: as three bytes in a flat table, read by index, and
 * in a lookup from colour to index, so both must grow together. The encoder first tries an exact
 * mapping, and where quantized indices are used instead, they are corrected by keepExact() and
 * then scored by fidelity().
 */
#include "pictures/gifpalette.h"

#include <cmath>

namespace pictures {

void GifPalette::add(QRgb colour)
{
    // Alpha is forced to opaque here and in the lookups below, so pixels match by red, green and
    // blue alone.
    m_index.insert(colour | 0xff000000u, uint8_t(count()));
    m_rgb.insert(m_rgb.end(), { uchar(qRed(colour)), uchar(qGreen(colour)), uchar(qBlue(colour)) });
}

std::vector<uint8_t> GifPalette::tableWithSpare() const
{
    std::vector<uint8_t> table = m_rgb;
    // Coming last, the spare entry has index count(), which writeFrame() uses as the transparent
    // one: with 255 colours it is 255, the highest a byte holds.
    table.insert(table.end(), { 0, 0, 0 });
    return table;
}

std::optional<GifPalette> GifPalette::coloursOf(const QImage &image, int most, const QRegion &where)
{
    GifPalette palette;
    const QRegion region = where.isEmpty() ? QRegion(image.rect()) : where & image.rect();
    for (const QRect &rect : region) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            // Differs from the first pixel, so that one is always looked up; after it, runs of one
            // colour are skipped.
            QRgb last = ~line[rect.left()];
            for (int x = rect.left(); x <= rect.right(); ++x) {
                if (line[x] == last)
                    continue;
                last = line[x];
                if (!palette.contains(last)) {
                    // Exactly most colours still fit; only a further new one gives up.
                    if (palette.count() == most)
                        return std::nullopt;
                    palette.add(last);
                }
            }
        }
    }
    return palette;
}

// Indices must already hold one entry per pixel. On false, the rows before the missing colour are
// already overwritten, so the caller has to fill them anew.
bool GifPalette::mapExactly(const QImage &image, std::vector<uint8_t> &indices) const
{
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uint8_t *out = &indices[size_t(y) * width];
        QRgb last = ~line[0];
        uint8_t index = 0;
        for (int x = 0; x < width; ++x) {
            if (line[x] != last) {
                const auto found = m_index.constFind((last = line[x]) | 0xff000000u);
                if (found == m_index.cend())
                    return false;
                index = *found;
            }
            out[x] = index;
        }
    }
    return true;
}

// Pixels whose colour is not in the palette keep their index. An empty region changes nothing,
// whereas for coloursOf() it means the whole image.
void GifPalette::keepExact(const QImage &image, const QRegion &where,
                           std::vector<uint8_t> &indices) const
{
    const int width = image.width();
    for (const QRect &rect : where &image.rect()) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const auto found = m_index.constFind(line[x] | 0xff000000u);
                if (found != m_index.cend())
                    indices[size_t(y) * width + x] = *found;
            }
        }
    }
}

std::pair<double, double> GifPalette::fidelity(const QImage &image,
                                               const std::vector<uint8_t> &indices) const
{
    double squares = 0, differences = 0;
    const uint8_t *index = indices.data();
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x, ++index) {
            // The spare entry is not in m_rgb, so indices must be scored before any pixel is made
            // transparent.
            const uint8_t *c = &m_rgb[3 * *index];
            const int diffs[]
                = { qRed(line[x]) - c[0], qGreen(line[x]) - c[1], qBlue(line[x]) - c[2] };
            for (const int diff : diffs) {
                squares += diff * diff;
                differences += std::abs(diff);
            }
        }
    }
    const double count = 3.0 * image.width() * image.height();
    const double mse = count > 0 ? squares / count : 0;
    // With every channel off by 1, the mean square is 1, giving about 48.1 dB and a mean
    // difference of 1. No error at all would divide by zero, hence the fixed 99.
    return { mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse),
             count > 0 ? differences / count : 0 };
}

} // namespace pictures
