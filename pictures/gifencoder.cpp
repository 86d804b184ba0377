#include "pictures/gifencoder.h"

#include <QSet>
#include <cgif.h>
#include <cmath>
#include <libimagequant.h>
#include <vector>

namespace pictures {

namespace {

// One index stays free for the pixels left transparent.
constexpr int MaxColours = 255;
// More colours than this in the flat area are no longer a few flat colours.
constexpr int MaxFlatColours = 64;

struct Palette
{
    std::vector<uint8_t> rgb;
    QHash<QRgb, uint8_t> index;
};

Palette paletteOf(liq_result *result)
{
    const liq_palette *liq = liq_get_palette(result);
    Palette palette;
    for (unsigned i = 0; i < liq->count; ++i) {
        const liq_color c = liq->entries[i];
        palette.rgb.insert(palette.rgb.end(), { c.r, c.g, c.b });
        palette.index.insert(qRgb(c.r, c.g, c.b), uint8_t(i));
    }
    return palette;
}

QImage indexedAsImage(const std::vector<uint8_t> &indices, const Palette &palette, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    const uint8_t *index = indices.data();
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x, ++index) {
            const uint8_t *c = &palette.rgb[3 * *index];
            line[x] = qRgb(c[0], c[1], c[2]);
        }
    }
    return image;
}

int writeBytes(void *context, const uint8_t *data, size_t count)
{
    static_cast<QByteArray *>(context)->append(reinterpret_cast<const char *>(data),
                                               qsizetype(count));
    return CGIF_OK;
}

} // namespace

struct GifEncoder::Private
{
    QSize size;
    int loopCount = 0;
    QRegion flat;
    QList<QRgb> flatColours;
    bool flatCollected = false;
    liq_attr *attr = liq_attr_create();
    liq_histogram *histogram = liq_histogram_create(attr);
    liq_result *shared = nullptr;
    Palette sharedPalette;
    CGIF *gif = nullptr;
    QByteArray bytes;
    bool failed = false;

    ~Private()
    {
        if (gif)
            cgif_close(gif);
        if (shared)
            liq_result_destroy(shared);
        liq_histogram_destroy(histogram);
        liq_attr_destroy(attr);
    }

    void collectFlatColours(const QImage &frame)
    {
        flatCollected = true;
        QSet<QRgb> colours;
        for (const QRect &rect : flat) {
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    colours.insert(line[x] | 0xff000000u);
                    if (colours.size() > MaxFlatColours)
                        return;
                }
            }
        }
        flatColours = colours.values();
    }

    // Maps the frame to the result's palette; false if that palette cannot show it well enough.
    bool remap(liq_result *result, liq_image *image, const QImage &frame, float dithering,
               std::vector<uint8_t> &indices, Palette &palette) const
    {
        palette = paletteOf(result);
        liq_set_dithering_level(result, dithering);
        if (liq_write_remapped_image(result, image, indices.data(), indices.size()) != LIQ_OK)
            return false;
        // The flat colours are in the palette as they are: every frame shows them exactly.
        const int width = size.width();
        for (const QRect &rect : flat) {
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                const auto *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    const auto found = palette.index.constFind(line[x] | 0xff000000u);
                    if (found != palette.index.cend())
                        indices[size_t(y) * width + x] = *found;
                }
            }
        }
        const Fidelity shown = fidelity(frame, indexedAsImage(indices, palette, size));
        return shown.psnr >= MinPsnr && shown.meanDifference <= MaxMeanDifference;
    }

    bool start()
    {
        if (liq_histogram_quantize(histogram, attr, &shared) != LIQ_OK)
            return false;
        sharedPalette = paletteOf(shared);
        CGIF_Config config {};
        config.pGlobalPalette = sharedPalette.rgb.data();
        config.numGlobalPaletteEntries = uint16_t(sharedPalette.rgb.size() / 3);
        config.attrFlags = CGIF_ATTR_IS_ANIMATED | (loopCount == 0 ? CGIF_ATTR_NO_LOOP : 0);
        config.numLoops = loopCount > 0 ? uint16_t(qMin(loopCount, 0xffff)) : CGIF_INFINITE_LOOP;
        config.width = uint16_t(size.width());
        config.height = uint16_t(size.height());
        config.pWriteFn = writeBytes;
        config.pContext = &bytes;
        gif = cgif_newgif(&config);
        return gif != nullptr;
    }
};

GifEncoder::GifEncoder(QSize size, int loopCount, const QRegion &flat)
    : d(std::make_unique<Private>())
{
    d->size = size;
    d->loopCount = loopCount;
    d->flat = flat & QRect(QPoint(), size);
    liq_set_max_colors(d->attr, MaxColours);
}

GifEncoder::~GifEncoder() = default;

void GifEncoder::addToPalette(const QImage &frame)
{
    const QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
    if (!d->flatCollected) {
        d->collectFlatColours(frame.convertToFormat(QImage::Format_RGB32));
        for (const QRgb colour : std::as_const(d->flatColours))
            liq_histogram_add_fixed_color(
                d->histogram,
                liq_color { uchar(qRed(colour)), uchar(qGreen(colour)), uchar(qBlue(colour)), 255 },
                0);
    }
    liq_image *image
        = liq_image_create_rgba(d->attr, rgba.constBits(), rgba.width(), rgba.height(), 0);
    if (!image || liq_histogram_add_image(d->histogram, d->attr, image) != LIQ_OK)
        d->failed = true;
    if (image)
        liq_image_destroy(image);
}

bool GifEncoder::write(const QImage &frame, int delayMs)
{
    if (d->failed || frame.size() != d->size || (!d->gif && !d->start()))
        return !(d->failed = true);
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
    const QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
    liq_image *image
        = liq_image_create_rgba(d->attr, rgba.constBits(), rgba.width(), rgba.height(), 0);
    if (!image)
        return !(d->failed = true);
    std::vector<uint8_t> indices(size_t(d->size.width()) * d->size.height());
    Palette palette;
    bool own = false;
    liq_result *local = nullptr;
    if (!d->remap(d->shared, image, rgb, 0, indices, palette)) {
        own = true;
        for (const QRgb colour : std::as_const(d->flatColours))
            liq_image_add_fixed_color(image,
                                      liq_color { uchar(qRed(colour)), uchar(qGreen(colour)),
                                                  uchar(qBlue(colour)), 255 });
        if (liq_image_quantize(image, d->attr, &local) != LIQ_OK) {
            liq_image_destroy(image);
            return !(d->failed = true);
        }
        // Dithering only where a palette of its own is not enough either.
        if (!d->remap(local, image, rgb, 0, indices, palette))
            d->remap(local, image, rgb, 1.0f, indices, palette);
    }
    CGIF_FrameConfig config {};
    config.pImageData = indices.data();
    if (own) {
        config.attrFlags = CGIF_FRAME_ATTR_USE_LOCAL_TABLE;
        config.pLocalPalette = palette.rgb.data();
        config.numLocalPaletteEntries = uint16_t(palette.rgb.size() / 3);
    }
    config.genFlags = CGIF_FRAME_GEN_USE_TRANSPARENCY | CGIF_FRAME_GEN_USE_DIFF_WINDOW;
    config.delay = uint16_t(qBound(0, int(std::lround(delayMs / 10.0)), 0xffff));
    const bool written = cgif_addframe(d->gif, &config) == CGIF_OK;
    if (local)
        liq_result_destroy(local);
    liq_image_destroy(image);
    return written || !(d->failed = true);
}

QByteArray GifEncoder::finish()
{
    if (!d->gif)
        return {};
    const bool closed = cgif_close(d->gif) == CGIF_OK;
    d->gif = nullptr;
    if (!closed || d->failed)
        return {};
    return std::move(d->bytes);
}

GifEncoder::Fidelity GifEncoder::fidelity(const QImage &a, const QImage &b, const QRegion &where)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    const QRegion region = where.isEmpty() ? QRegion(x.rect()) : where & x.rect();
    double squares = 0, differences = 0;
    qint64 count = 0;
    for (const QRect &rect : region) {
        for (int row = rect.top(); row <= rect.bottom(); ++row) {
            const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
            const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
            for (int col = rect.left(); col <= rect.right(); ++col) {
                for (const int shift : { 0, 8, 16 }) {
                    const int diff = int((p[col] >> shift) & 0xff) - int((q[col] >> shift) & 0xff);
                    squares += diff * diff;
                    differences += std::abs(diff);
                }
                count += 3;
            }
        }
    }
    if (count == 0)
        return { 99.0, 0.0 };
    const double mse = squares / count;
    return { mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse), differences / count };
}

} // namespace pictures
