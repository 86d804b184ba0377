/*
 * Gathers colours for libimagequant, has it make a palette and turns pixels into palette indices.
 * The learning calls fill m_histogram and settle() makes m_result from it, while settleOn() makes
 * m_result from one image and leaves the histogram alone. map() and palette() then work from
 * m_result, so learning and fixed colours come before settling, and settling before mapping. A new
 * settling replaces the old result, and a failed one leaves none.
 */
#include "codec/quantizer.h"

#include <algorithm>
#include <libimagequant.h>
#include <memory>
#include <omp.h>

namespace codec {

namespace {

liq_color liqColour(QRgb colour)
{
    return { uchar(qRed(colour)), uchar(qGreen(colour)), uchar(qBlue(colour)),
             uchar(qAlpha(colour)) };
}

// An image as libimagequant reads it, with the RGBA pixels it reads from.
struct LiqImage
{
    // liq_image_create_rgba keeps a pointer to the pixels rather than a copy, so they must live as
    // long as the handle. Members are initialised in the order they are declared, which is why
    // pixels stands before image.
    LiqImage(liq_attr *attr, const QImage &image)
        : pixels(image.convertToFormat(QImage::Format_RGBA8888))
        , image(liq_image_create_rgba(attr, pixels.constBits(), pixels.width(), pixels.height(), 0))
    {
    }
    ~LiqImage()
    {
        if (image)
            liq_image_destroy(image);
    }
    LiqImage(const LiqImage &) = delete;
    LiqImage &operator=(const LiqImage &) = delete;

    QImage pixels;
    liq_image *image;
};

// Where a sample of every step-th pixel of every step-th row starts: the phase-th pixel of the
// first step × step square, within the image.
QPoint sampleStart(const QImage &image, int step, int phase)
{
    // The phase counts through the square row by row: step 3 and phase 5 give x = 5 % 3 = 2 and y
    // = 5 / 3 % 3 = 1. The last modulo folds the start back into an image smaller than the step,
    // and max() avoids a division by zero for an empty one.
    return { phase % step % std::max(image.width(), 1),
             phase / step % step % std::max(image.height(), 1) };
}

// Every step-th pixel of every step-th row from start, in the format libimagequant reads.
QImage everyStep(const QImage &image, int step, QPoint start)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const int x0 = start.x(), y0 = start.y();
    // Rounds up so that a last, partial step still counts: width 10 from x0 = 2 at step 3 gives
    // (10 - 2 + 2) / 3 = 3 columns, read from 2, 5 and 8.
    QImage sampled((rgba.width() - x0 + step - 1) / step, (rgba.height() - y0 + step - 1) / step,
                   QImage::Format_RGBA8888);
    for (int y = 0; y < sampled.height(); ++y) {
        const auto *from
            = reinterpret_cast<const quint32 *>(rgba.constScanLine(y0 + y * step)) + x0;
        auto *to = reinterpret_cast<quint32 *>(sampled.scanLine(y));
        for (int x = 0; x < sampled.width(); ++x)
            to[x] = from[x * step];
    }
    return sampled;
}

// libimagequant's threads (OpenMP's) limited for a while on the calling thread.
class ThreadLimit
{
public:
    // omp_get_max_threads() is at least 1, so 0 in m_was can mark that there is nothing to
    // restore.
    explicit ThreadLimit(bool one)
        : m_was(one ? omp_get_max_threads() : 0)
    {
        if (one)
            omp_set_num_threads(1);
    }
    ~ThreadLimit()
    {
        if (m_was)
            omp_set_num_threads(m_was);
    }
    ThreadLimit(const ThreadLimit &) = delete;
    ThreadLimit &operator=(const ThreadLimit &) = delete;

private:
    int m_was;
};

} // namespace

Quantizer::Quantizer(int maxColours, int speed, bool oneThread)
    : m_attr(liq_attr_create())
    , m_oneThread(oneThread)
{
    liq_set_max_colors(m_attr, std::clamp(maxColours, 2, 256));
    liq_set_speed(m_attr, speed);
    m_histogram = liq_histogram_create(m_attr);
}

Quantizer::~Quantizer()
{
    if (m_result)
        liq_result_destroy(m_result);
    liq_histogram_destroy(m_histogram);
    liq_attr_destroy(m_attr);
}

// Kept twice: the histogram has it for settle(), and m_fixed lets settleOn() give it to an image
// of its own.
void Quantizer::addFixed(QRgb colour)
{
    m_fixed << colour;
    liq_histogram_add_fixed_color(m_histogram, liqColour(colour), 0);
}

bool Quantizer::learn(const QImage &image, const std::vector<uint8_t> &ignored)
{
    return learnEvery(image, ignored, 1, 0);
}

bool Quantizer::learnSample(const QImage &image, int index, int count, qsizetype samplePixels,
                            const std::vector<uint8_t> &ignored)
{
    const qsizetype pixels = qsizetype(image.width()) * image.height();
    int step = 1;
    // Widens the step until the sample is small enough or a wider one would have more phases than
    // there are images. For 512 × 512 pixels, samplePixels 50000 and 20 images it stops at 3, as
    // 262144 is below 50000 × 9; image 14 then takes phase 14 % 9 = 5.
    while (pixels > samplePixels * step * step && (step + 1) * (step + 1) <= count)
        ++step;
    return learnEvery(image, ignored, step, index % (step * step));
}

bool Quantizer::learnEvery(const QImage &image, const std::vector<uint8_t> &ignored, int step,
                           int phase)
{
    const QPoint start = sampleStart(image, step, phase);
    const QImage sampled = step > 1 ? everyStep(image, step, start) : image;
    const LiqImage liq(m_attr, sampled);
    if (!liq.image)
        return false;
    if (!ignored.empty()) {
        const int x0 = start.x(), y0 = start.y();
        std::vector<unsigned char> importance(size_t(sampled.width()) * size_t(sampled.height()));
        for (int y = 0; y < sampled.height(); ++y) {
            // The mask covers the full image, so its rows are image.width() long, not
            // sampled.width().
            const size_t row = size_t(y0 + y * step) * size_t(image.width());
            for (int x = 0; x < sampled.width(); ++x)
                importance[size_t(y) * size_t(sampled.width()) + size_t(x)]
                    = ignored[row + size_t(x0 + x * step)] ? 0 : 255;
        }
        // LIQ_COPY_PIXELS has the library copy the map, since importance ends with this block and
        // the image is read after it.
        liq_image_set_importance_map(liq.image, importance.data(), importance.size(),
                                     LIQ_COPY_PIXELS);
    }
    return liq_histogram_add_image(m_histogram, m_attr, liq.image) == LIQ_OK;
}

bool Quantizer::learnColours(const QList<QRgb> &colours, const std::vector<int> &pixels)
{
    std::vector<liq_histogram_entry> entries(size_t(colours.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i] = { liqColour(colours[qsizetype(i)]), unsigned(pixels.at(i)) };
    return liq_histogram_add_colors(m_histogram, m_attr, entries.data(), int(entries.size()), 0)
        == LIQ_OK;
}

bool Quantizer::settle()
{
    if (m_result)
        liq_result_destroy(m_result);
    m_result = nullptr;
    const ThreadLimit limit(m_oneThread);
    return liq_histogram_quantize(m_histogram, m_attr, &m_result) == LIQ_OK;
}

bool Quantizer::settleOn(const QImage &image)
{
    if (m_result)
        liq_result_destroy(m_result);
    // Cleared at once, so that the early return below leaves no freed pointer for the destructor
    // to free again.
    m_result = nullptr;
    const LiqImage liq(m_attr, image);
    if (!liq.image)
        return false;
    for (const QRgb colour : std::as_const(m_fixed))
        liq_image_add_fixed_color(liq.image, liqColour(colour));
    const ThreadLimit limit(m_oneThread);
    return liq_image_quantize(liq.image, m_attr, &m_result) == LIQ_OK;
}

bool Quantizer::map(const QImage &image, unsigned char **rows, float dithering)
{
    const LiqImage liq(m_attr, image);
    if (!m_result || !liq.image)
        return false;
    liq_set_dithering_level(m_result, dithering);
    const ThreadLimit limit(m_oneThread);
    return liq_write_remapped_image_rows(m_result, liq.image, rows) == LIQ_OK;
}

bool Quantizer::map(const QImage &image, std::vector<uint8_t> &indices, float dithering)
{
    std::vector<unsigned char *> rows(size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        rows[size_t(y)] = indices.data() + size_t(y) * size_t(image.width());
    // A buffer shorter than width × height fails here, before a row is written.
    return indices.size() >= size_t(image.width()) * size_t(image.height())
        && map(image, rows.data(), dithering);
}

// Read it after map() for the colours the indices mean, as mapping may shift them. Empty while
// nothing is settled.
QList<QRgb> Quantizer::palette() const
{
    QList<QRgb> colours;
    if (const liq_palette *palette = m_result ? liq_get_palette(m_result) : nullptr) {
        for (unsigned i = 0; i < palette->count; ++i) {
            const liq_color c = palette->entries[i];
            colours << qRgba(c.r, c.g, c.b, c.a);
        }
    }
    return colours;
}

} // namespace codec
