#include "codec/colourreducer.h"

#include <libimagequant.h>
#include <vector>

namespace codec {

ColourReducer::ColourReducer(int maxColours, float dithering)
    : m_maxColours(std::clamp(maxColours, 2, 256))
    , m_dithering(dithering)
    , m_attr(liq_attr_create())
{
    liq_set_max_colors(m_attr, m_maxColours);
    liq_set_speed(m_attr, 6);
    m_histogram = liq_histogram_create(m_attr);
}

ColourReducer::~ColourReducer()
{
    if (m_result)
        liq_result_destroy(m_result);
    liq_histogram_destroy(m_histogram);
    liq_attr_destroy(m_attr);
}

bool ColourReducer::learn(const FrameStream &frames, const std::atomic<bool> &cancelled)
{
    const bool passed = frames.pass([&](int, const QImage &frame) {
        if (frame.isNull())
            return false;
        const QImage source = frame.convertToFormat(QImage::Format_RGBA8888);
        liq_image *image
            = liq_image_create_rgba(m_attr, source.constBits(), source.width(), source.height(), 0);
        const bool added = image && liq_histogram_add_image(m_histogram, m_attr, image) == LIQ_OK;
        if (image)
            liq_image_destroy(image);
        return added && !cancelled;
    });
    if (!passed || cancelled)
        return false;
    if (liq_histogram_quantize(m_histogram, m_attr, &m_result) != LIQ_OK)
        return false;
    liq_set_dithering_level(m_result, m_dithering);
    return true;
}

QImage ColourReducer::reduce(const QImage &frame)
{
    if (!m_result || frame.isNull())
        return {};
    const QImage source = frame.convertToFormat(QImage::Format_RGBA8888);
    liq_image *image
        = liq_image_create_rgba(m_attr, source.constBits(), source.width(), source.height(), 0);
    if (!image)
        return {};
    QImage indexed(source.size(), QImage::Format_Indexed8);
    std::vector<unsigned char *> rows(std::size_t(indexed.height()));
    for (int y = 0; y < indexed.height(); ++y)
        rows[std::size_t(y)] = indexed.scanLine(y);
    const bool mapped = liq_write_remapped_image_rows(m_result, image, rows.data()) == LIQ_OK;
    liq_image_destroy(image);
    if (!mapped)
        return {};
    const liq_palette *palette = liq_get_palette(m_result);
    QList<QRgb> table;
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color c = palette->entries[i];
        table << qRgba(c.r, c.g, c.b, c.a);
    }
    indexed.setColorTable(table);
    return indexed;
}

} // namespace codec
