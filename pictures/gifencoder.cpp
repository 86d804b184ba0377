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
// A frame's own palette is made at libimagequant's speed 8 (of 1 to 10): at the default 4 it
// takes about twice as long for next to no gain once a frame has a palette of its own.
constexpr int FrameSpeed = 8;
// A frame the shared palette shows below MinPsnr gets its own palette while own palettes show
// frames at least this much better; meanwhile the shared palette is tried on every few frames.
constexpr double MinOwnGain = 2.0;
constexpr int RetrySharedEvery = 8;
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

// Sets what a viewer shows after the frame (shown) and the frame's pixels for the two ways of
// writing it. A pixel the frame leaves as the frame before had it stays as it is shown: as the
// spare index, transparent, where the colour of its index is not the one shown. Sparse also
// leaves transparent every pixel whose colour is shown already; dense writes those.
void keepShown(const QImage &before, const QImage &frame, const uint8_t *table, uint8_t spare,
               std::vector<uint8_t> &dense, std::vector<uint8_t> &sparse, std::vector<QRgb> &shown)
{
    const int width = frame.width();
    for (int y = 0; y < frame.height(); ++y) {
        const auto *was = reinterpret_cast<const QRgb *>(before.constScanLine(y));
        const auto *is = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        const size_t row = size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            const size_t i = row + x;
            const uint8_t *c = &table[3 * dense[i]];
            const QRgb colour = qRgb(c[0], c[1], c[2]);
            if (((was[x] ^ is[x]) & 0x00ffffffu) == 0) {
                sparse[i] = spare;
                if (colour != shown[i])
                    dense[i] = spare;
            } else if (colour == shown[i]) {
                sparse[i] = spare;
            } else {
                sparse[i] = dense[i];
                shown[i] = colour;
            }
        }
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
    liq_attr *frameAttr = nullptr; // for a frame's own palette
    liq_histogram *histogram = liq_histogram_create(attr);
    // How much better than the shared palette the last frame's own palette showed it, in dB.
    // Unknown until a frame has been shown both ways.
    std::optional<double> ownGain;
    int sinceSharedTried = 0;
    int framesInHistogram = 0;
    // Every colour of every frame, while they fit in one palette.
    std::optional<GifPalette> allColours = GifPalette();
    liq_result *quantized = nullptr;
    std::optional<GifPalette> shared;
    // The same frames written twice, with the pixels that show as before left transparent and
    // with only those that must be: on moving or noisy pictures scattered transparent pixels
    // cost more than they save. The smaller is kept.
    struct Writer
    {
        CGIF *gif = nullptr;
        QByteArray bytes;
    };
    Writer writers[2];
    std::vector<uint8_t> sharedTable; // the shared palette and its spare entry, as written
    bool started = false;
    bool failed = false;
    QImage previous; // the frame before, as it was given
    std::vector<QRgb> shown; // what a viewer shows after the frames written so far
    // A frame as it is written, while both writers write it on threads of their own.
    struct Frame
    {
        std::vector<uint8_t> indices[2]; // sparse and dense
        GifPalette palette;
        std::vector<uint8_t> table; // the frame's own palette and its spare entry
        bool ownPalette = false;
        int transparent = -1; // the index of pixels that stay as the frame before left them
        uint16_t delay = 0;
    };
    std::future<bool> writing[2];
    std::future<void> learning;

    void waitForPalette()
    {
        if (learning.valid())
            learning.get();
    }
    // Adds the frame's colours to what is known of all frames.
    void learn(const QImage &frame);

    bool waitForWriters()
    {
        bool written = true;
        for (std::future<bool> &future : writing)
            if (future.valid())
                written = future.get() && written;
        return written;
    }

    static bool add(Writer *writer, const std::shared_ptr<Frame> &frame, int which)
    {
        CGIF_FrameConfig config {};
        config.pImageData = frame->indices[which].data();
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
        return cgif_addframe(writer->gif, &config) == CGIF_OK;
    }

    ~Private()
    {
        waitForPalette();
        waitForWriters();
        for (Writer &writer : writers)
            if (writer.gif)
                cgif_close(writer.gif);
        if (quantized)
            liq_result_destroy(quantized);
        liq_histogram_destroy(histogram);
        liq_attr_destroy(frameAttr);
        liq_attr_destroy(attr);
    }

    // Maps the frame to the result's palette, undithered: error diffusion over a flat area
    // draws a pattern the picture does not have, and moves from frame to frame. Returns the
    // PSNR, or -1 if it failed.
    double remap(liq_result *result, liq_image *image, const QImage &frame,
                 std::vector<uint8_t> &indices, GifPalette &palette) const
    {
        palette = paletteOf(result);
        liq_set_dithering_level(result, 0);
        if (liq_write_remapped_image(result, image, indices.data(), indices.size()) != LIQ_OK)
            return -1;
        // The flat colours are in the palette as they are: every frame shows them exactly.
        palette.keepExact(frame, flat, indices);
        const auto [psnr, meanDifference] = palette.fidelity(frame, indices);
        return meanDifference <= MaxMeanDifference ? psnr : qMin(psnr, MinPsnr - 0.01);
    }

    // A palette for a frame of more colours than a palette holds: the shared one if it shows
    // the frame well enough, else one of its own, unless frames' own palettes have shown them
    // little better than the shared one (photographs: then the shared one is as good, smaller
    // and quicker).
    bool quantize(const QImage &frame, std::vector<uint8_t> &indices, GifPalette &palette,
                  bool *own)
    {
        const QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
        liq_image *image
            = liq_image_create_rgba(attr, rgba.constBits(), rgba.width(), rgba.height(), 0);
        if (!image)
            return false;
        // While own palettes serve much better, the shared one is tried only now and then.
        const bool tryShared = quantized
            && (!ownGain || *ownGain < MinOwnGain || ++sinceSharedTried % RetrySharedEvery == 0);
        const double shared = tryShared ? remap(quantized, image, frame, indices, palette) : -1;
        *own = shared < MinPsnr && (shared < 0 || !ownGain || *ownGain >= MinOwnGain);
        bool done = !*own;
        liq_result *local = nullptr;
        if (*own) {
            for (const QRgb colour : flatColours.value_or(QList<QRgb>()))
                liq_image_add_fixed_color(image, liqColour(colour));
            std::vector<uint8_t> ownIndices(indices.size());
            GifPalette ownPalette;
            const double psnr = liq_image_quantize(image, frameAttr, &local) == LIQ_OK
                ? remap(local, image, frame, ownIndices, ownPalette)
                : -1;
            if (shared >= 0 && psnr >= 0)
                ownGain = psnr - shared;
            // The better of the two.
            done = psnr >= 0 || shared >= 0;
            if (psnr > shared) {
                indices.swap(ownIndices);
                palette = std::move(ownPalette);
            } else {
                *own = false;
            }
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
        started = true;
        for (Writer &writer : writers) {
            config.pContext = &writer.bytes;
            if (!(writer.gif = cgif_newgif(&config)))
                return false;
        }
        return true;
    }
};

GifEncoder::GifEncoder(QSize size, int loopCount, const QRegion &flat)
    : d(std::make_unique<Private>())
{
    d->size = size;
    d->loopCount = loopCount;
    d->flat = flat & QRect(QPoint(), size);
    liq_set_max_colors(d->attr, MaxColours);
    d->frameAttr = liq_attr_copy(d->attr);
    liq_set_speed(d->frameAttr, FrameSpeed);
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
    written->indices[1].resize(size_t(d->size.width()) * d->size.height());
    written->delay = uint16_t(qBound(0, int(std::lround(delayMs / 10.0)), 0xffff));
    std::vector<uint8_t> &indices = written->indices[1];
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
    const uint8_t *table = written->ownPalette ? written->table.data() : d->sharedTable.data();
    std::vector<uint8_t> &sparse = written->indices[0];
    sparse = indices;
    if (d->previous.isNull()) {
        d->shown.resize(indices.size());
        for (size_t i = 0; i < indices.size(); ++i) {
            const uint8_t *c = &table[3 * indices[i]];
            d->shown[i] = qRgb(c[0], c[1], c[2]);
        }
    } else {
        // The spare entry is transparent: still areas stay exactly as shown, whatever palette
        // each frame has.
        written->transparent = colours;
        keepShown(d->previous, frame, table, uint8_t(colours), indices, sparse, d->shown);
    }
    d->previous = frame;
    if (!d->waitForWriters())
        return false;
    for (int i = 0; i < 2; ++i)
        d->writing[i] = std::async(std::launch::async, &Private::add, &d->writers[i], written, i);
    return true;
}

QByteArray GifEncoder::finish()
{
    bool closed = d->started && d->waitForWriters();
    for (Private::Writer &writer : d->writers) {
        if (writer.gif)
            closed = cgif_close(writer.gif) == CGIF_OK && closed;
        writer.gif = nullptr;
    }
    if (!closed || d->failed)
        return {};
    QByteArray &a = d->writers[0].bytes, &b = d->writers[1].bytes;
    return std::move(a.size() <= b.size() ? a : b);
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
