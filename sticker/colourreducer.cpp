/*
 * Reduces a list of frames to indexed images that share one palette, using libimagequant. The
 * pixels of all frames go into one histogram, the palette is made from it, and each frame is then
 * mapped onto that palette, so an index means the same colour throughout. Cancelling and library
 * failures both give an empty list.
 */
#include "sticker/colourreducer.h"

#include <libimagequant.h>
#include <memory>

namespace sticker {

namespace {

template<typename T, void (*Free)(T *)> struct Freeing
{
    void operator()(T *p) const
    {
        if (p)
            Free(p);
    }
};
using Attr = std::unique_ptr<liq_attr, Freeing<liq_attr, liq_attr_destroy>>;
using Image = std::unique_ptr<liq_image, Freeing<liq_image, liq_image_destroy>>;
using Histogram = std::unique_ptr<liq_histogram, Freeing<liq_histogram, liq_histogram_destroy>>;
using Result = std::unique_ptr<liq_result, Freeing<liq_result, liq_result_destroy>>;

QImage clearOrOpaque(const QImage &frame)
{
    // Shares its pixels with frame until scanLine() detaches it, so the caller's image stays
    // unchanged.
    QImage out = frame;
    for (int y = 0; y < out.height(); ++y) {
        uchar *p = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x, p += 4) {
            // Alpha 127 turns wholly clear, colour included, and 128 turns opaque. The alpha is
            // taken from the fourth byte, so the pixels must be four bytes in RGBA order.
            if (p[3] < 128)
                p[0] = p[1] = p[2] = p[3] = 0;
            else
                p[3] = 255;
        }
    }
    return out;
}

} // namespace

ColourReducer::ColourReducer(int maxColours, float dithering, bool binaryAlpha)
    : m_maxColours(std::clamp(maxColours, 2, 256))
    , m_dithering(dithering)
    , m_binaryAlpha(binaryAlpha)
{
}

QList<QImage> ColourReducer::reduce(const QList<QImage> &frames,
                                    const std::atomic<bool> &cancelled) const
{
    Attr attr(liq_attr_create());
    liq_set_max_colors(attr.get(), m_maxColours);
    liq_set_speed(attr.get(), 6);
    Histogram histogram(liq_histogram_create(attr.get()));
    // The library images point into these pixels without copying them. Declared before images, so
    // they are freed after them.
    QList<QImage> sources;
    std::vector<Image> images;
    for (const QImage &frame : frames) {
        if (cancelled)
            return {};
        sources << (m_binaryAlpha ? clearOrOpaque(frame) : frame);
        const QImage &source = sources.last();
        images.emplace_back(liq_image_create_rgba(attr.get(), source.constBits(), source.width(),
                                                  source.height(), 0));
        if (!images.back()
            || liq_histogram_add_image(histogram.get(), attr.get(), images.back().get()) != LIQ_OK)
            return {};
    }
    liq_result *made = nullptr;
    if (liq_histogram_quantize(histogram.get(), attr.get(), &made) != LIQ_OK)
        return {};
    Result result(made);
    liq_set_dithering_level(result.get(), m_dithering);
    QList<QImage> reduced;
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (cancelled)
            return {};
        QImage indexed(sources[qsizetype(i)].size(), QImage::Format_Indexed8);
        // Rows are passed one by one because Qt pads each to a multiple of 4 bytes: a width of 10
        // takes 12.
        std::vector<unsigned char *> rows(std::size_t(indexed.height()));
        for (int y = 0; y < indexed.height(); ++y)
            rows[std::size_t(y)] = indexed.scanLine(y);
        if (liq_write_remapped_image_rows(result.get(), images[i].get(), rows.data()) != LIQ_OK)
            return {};
        reduced << indexed;
    }
    // The palette is final once every frame is mapped.
    const liq_palette *palette = liq_get_palette(result.get());
    QList<QRgb> table;
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color c = palette->entries[i];
        // With binary alpha the palette is cut at the same threshold, since quantizing can leave
        // entries in between.
        table << qRgba(c.r, c.g, c.b, m_binaryAlpha ? (c.a < 128 ? 0 : 255) : c.a);
    }
    for (QImage &image : reduced)
        image.setColorTable(table);
    return reduced;
}

// Gives the first palette entry that is wholly clear, or -1. It looks only at the table, not at
// whether a pixel uses the entry.
int ColourReducer::clearIndex(const QImage &indexed)
{
    const QList<QRgb> table = indexed.colorTable();
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (qAlpha(table[i]) == 0)
            return int(i);
    }
    return -1;
}

} // namespace sticker
