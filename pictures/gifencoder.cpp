#include "pictures/gifencoder.h"

#include "pictures/gifpalette.h"

#include <cgif.h>
#include <cmath>
#include <future>
#include <libimagequant.h>
#include <optional>
#include <vector>

namespace pictures {

namespace {

// One index stays free for the pixels left transparent.
constexpr int MaxColours = 255;
// More colours than this in the flat area are no longer a few flat colours.
constexpr int MaxFlatColours = 64;

GifPalette paletteOf(liq_result *result)
{
    const liq_palette *liq = liq_get_palette(result);
    GifPalette palette;
    for (unsigned i = 0; i < liq->count; ++i)
        palette.add(qRgb(liq->entries[i].r, liq->entries[i].g, liq->entries[i].b));
    return palette;
}

liq_color liqColour(QRgb colour)
{
    return { uchar(qRed(colour)), uchar(qGreen(colour)), uchar(qBlue(colour)), 255 };
}

// Gives the pixels equal in both frames this index.
void markUnchanged(const QImage &before, const QImage &frame, uint8_t index,
                   std::vector<uint8_t> &indices)
{
    const int width = frame.width();
    for (int y = 0; y < frame.height(); ++y) {
        const auto *was = reinterpret_cast<const QRgb *>(before.constScanLine(y));
        const auto *is = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        uint8_t *out = &indices[size_t(y) * width];
        for (int x = 0; x < width; ++x)
            if (((was[x] ^ is[x]) & 0x00ffffffu) == 0)
                out[x] = index;
    }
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
    std::optional<QList<QRgb>> flatColours; // known after the first frame
    liq_attr *attr = liq_attr_create();
    liq_histogram *histogram = liq_histogram_create(attr);
    int framesInHistogram = 0;
    // Every colour of every frame, while they fit in one palette.
    std::optional<GifPalette> allColours = GifPalette();
    liq_result *quantized = nullptr;
    std::optional<GifPalette> shared;
    CGIF *gif = nullptr;
    QByteArray bytes;
    std::vector<uint8_t> sharedTable; // the shared palette and its spare entry, as written
    bool started = false;
    bool failed = false;
    QImage previous; // the frame before, as it was given
    // A frame as it is written, while the writer writes it on a thread of its own.
    struct Frame
    {
        std::vector<uint8_t> indices;
        GifPalette palette;
        std::vector<uint8_t> table; // the frame's own palette and its spare entry
        bool ownPalette = false;
        int transparent = -1; // the index of pixels that stay as the frame before left them
        uint16_t delay = 0;
    };
    std::future<bool> writing;
    std::future<void> learning;

    void waitForPalette()
    {
        if (learning.valid())
            learning.get();
    }
    // Adds the frame's colours to what is known of all frames.
    void learn(const QImage &frame);

    bool waitForWriter() { return !writing.valid() || writing.get(); }

    bool add(const std::shared_ptr<Frame> &frame)
    {
        CGIF_FrameConfig config {};
        config.pImageData = frame->indices.data();
        if (frame->ownPalette) {
            config.attrFlags = CGIF_FRAME_ATTR_USE_LOCAL_TABLE;
            config.pLocalPalette = frame->table.data();
            config.numLocalPaletteEntries = uint16_t(frame->table.size() / 3);
        }
        if (frame->transparent >= 0) {
            config.attrFlags |= CGIF_FRAME_ATTR_HAS_SET_TRANS;
            config.transIndex = uint8_t(frame->transparent);
        }
        config.genFlags = CGIF_FRAME_GEN_USE_DIFF_WINDOW;
        config.delay = frame->delay;
        return cgif_addframe(gif, &config) == CGIF_OK;
    }

    ~Private()
    {
        waitForPalette();
        waitForWriter();
        if (gif)
            cgif_close(gif);
        if (quantized)
            liq_result_destroy(quantized);
        liq_histogram_destroy(histogram);
        liq_attr_destroy(attr);
    }

    // Maps the frame to the result's palette, undithered: error diffusion over a flat area
    // draws a pattern the picture does not have, and moves from frame to frame. False if that
    // palette cannot show the frame well enough.
    bool remap(liq_result *result, liq_image *image, const QImage &frame,
               std::vector<uint8_t> &indices, GifPalette &palette) const
    {
        palette = paletteOf(result);
        liq_set_dithering_level(result, 0);
        if (liq_write_remapped_image(result, image, indices.data(), indices.size()) != LIQ_OK)
            return false;
        // The flat colours are in the palette as they are: every frame shows them exactly.
        palette.keepExact(frame, flat, indices);
        const auto [psnr, meanDifference] = palette.fidelity(frame, indices);
        return psnr >= MinPsnr && meanDifference <= MaxMeanDifference;
    }

    // A palette for a frame of more colours than a palette holds: the shared one if it serves,
    // else one of its own.
    bool quantize(const QImage &frame, std::vector<uint8_t> &indices, GifPalette &palette,
                  bool *own)
    {
        const QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
        liq_image *image
            = liq_image_create_rgba(attr, rgba.constBits(), rgba.width(), rgba.height(), 0);
        if (!image)
            return false;
        bool done = quantized && remap(quantized, image, frame, indices, palette);
        *own = !done;
        liq_result *local = nullptr;
        if (!done) {
            for (const QRgb colour : flatColours.value_or(QList<QRgb>()))
                liq_image_add_fixed_color(image, liqColour(colour));
            done = liq_image_quantize(image, attr, &local) == LIQ_OK;
            if (done)
                remap(local, image, frame, indices, palette);
        }
        if (local)
            liq_result_destroy(local);
        liq_image_destroy(image);
        return done;
    }

    bool start()
    {
        if (allColours) {
            shared = std::move(allColours);
        } else if (framesInHistogram > 0) {
            if (liq_histogram_quantize(histogram, attr, &quantized) != LIQ_OK)
                return false;
            shared = paletteOf(quantized);
        }
        CGIF_Config config {};
        if (shared) {
            sharedTable = shared->tableWithSpare();
            config.pGlobalPalette = sharedTable.data();
            config.numGlobalPaletteEntries = uint16_t(sharedTable.size() / 3);
        }
        config.attrFlags = CGIF_ATTR_IS_ANIMATED | (loopCount == 0 ? CGIF_ATTR_NO_LOOP : 0)
            | (shared ? 0 : CGIF_ATTR_NO_GLOBAL_TABLE);
        config.numLoops = loopCount > 0 ? uint16_t(qMin(loopCount, 0xffff)) : CGIF_INFINITE_LOOP;
        config.width = uint16_t(size.width());
        config.height = uint16_t(size.height());
        config.pWriteFn = writeBytes;
        config.pContext = &bytes;
        started = true;
        return (gif = cgif_newgif(&config)) != nullptr;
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

void GifEncoder::Private::learn(const QImage &frame)
{
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
    if (!flatColours) {
        const std::optional<GifPalette> inFlat = GifPalette::coloursOf(rgb, MaxFlatColours, flat);
        flatColours = inFlat ? inFlat->colours() : QList<QRgb>();
        for (const QRgb colour : std::as_const(*flatColours))
            liq_histogram_add_fixed_color(histogram, liqColour(colour), 0);
    }
    if (const std::optional<GifPalette> own = GifPalette::coloursOf(rgb, MaxColours)) {
        // Shown in its own exact colours, it needs no share of the histogram.
        if (allColours) {
            for (const QRgb colour : own->colours()) {
                if (allColours->contains(colour))
                    continue;
                if (allColours->count() == MaxColours) {
                    allColours.reset();
                    break;
                }
                allColours->add(colour);
            }
        }
        return;
    }
    allColours.reset();
    const QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
    liq_image *image
        = liq_image_create_rgba(attr, rgba.constBits(), rgba.width(), rgba.height(), 0);
    if (!image || liq_histogram_add_image(histogram, attr, image) != LIQ_OK)
        failed = true;
    else
        ++framesInHistogram;
    if (image)
        liq_image_destroy(image);
}

// Learned on a thread of its own while the next frame is made; one frame at a time.
void GifEncoder::addToPalette(const QImage &frame)
{
    d->waitForPalette();
    d->learning = std::async(std::launch::async, &Private::learn, d.get(), frame);
}

bool GifEncoder::write(const QImage &frame, int delayMs)
{
    d->waitForPalette();
    if (!d->failed && frame.size() == d->size && (d->started || d->start()))
        d->failed = !writeFrame(frame.convertToFormat(QImage::Format_RGB32), delayMs);
    else
        d->failed = true;
    return !d->failed;
}

// Maps the frame to its palette here, while the frame before is still being written.
bool GifEncoder::writeFrame(const QImage &frame, int delayMs)
{
    auto written = std::make_shared<Private::Frame>();
    written->indices.resize(size_t(d->size.width()) * d->size.height());
    written->delay = uint16_t(qBound(0, int(std::lround(delayMs / 10.0)), 0xffff));
    std::vector<uint8_t> &indices = written->indices;
    // Exact colours wherever they fit in a palette: the shared one, or the frame's own.
    if (!d->shared || !d->shared->mapExactly(frame, indices)) {
        if (std::optional<GifPalette> exact = GifPalette::coloursOf(frame, MaxColours)) {
            written->ownPalette = true;
            written->palette = std::move(*exact);
            written->palette.mapExactly(frame, indices);
        } else if (!d->quantize(frame, indices, written->palette, &written->ownPalette)) {
            return false;
        }
    }
    const int colours = written->ownPalette ? written->palette.count() : d->shared->count();
    if (written->ownPalette)
        written->table = written->palette.tableWithSpare();
    // Pixels the frame does not change keep what the frame before showed, exactly: the spare
    // entry is transparent. Still areas stay still whatever palette each frame has, and cost
    // next to nothing.
    if (!d->previous.isNull()) {
        written->transparent = colours;
        markUnchanged(d->previous, frame, uint8_t(colours), indices);
    }
    d->previous = frame;
    if (!d->waitForWriter())
        return false;
    d->writing = std::async(std::launch::async, &Private::add, d.get(), written);
    return true;
}

QByteArray GifEncoder::finish()
{
    bool closed = d->started && d->waitForWriter();
    if (d->gif)
        closed = cgif_close(d->gif) == CGIF_OK && closed;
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
