#include "codec/gifencoder.h"

#include "codec/gifclearframes.h"
#include "codec/gifcodes.h"
#include "codec/gifpalettes.h"
#include "codec/gifsplice.h"

#include <QRect>
#include <algorithm>
#include <cgif.h>
#include <cmath>
#include <future>
#include <optional>
#include <utility>
#include <vector>

namespace codec {

namespace {

// The ways a frame is written: the pixels that show as before left transparent (sparse), only
// those that must be (dense), or either, whichever continues the run to their left (runs): one
// compresses best on flat pictures, another on noisy or moving ones.
enum Variant { Sparse, Dense, Runs, Variants };

// Sets the frame's pixels for each way of writing it, from its indices (in dense) and what a
// viewer shows (shown), and then what a viewer shows after it. A still pixel stays as it is
// shown: transparent (the spare index) where the colour of its index (if it has one) is not the
// one shown.
void keepShown(const std::vector<uint8_t> &still, const uint8_t *table, uint8_t spare, int width,
               std::vector<uint8_t> (&indices)[Variants], std::vector<QRgb> &shown)
{
    std::vector<uint8_t> &dense = indices[Dense], &sparse = indices[Sparse], &runs = indices[Runs];
    sparse.resize(dense.size());
    runs.resize(dense.size());
    for (size_t i = 0; i < dense.size(); ++i) {
        const uint8_t index = dense[i];
        const uint8_t *c = &table[3 * index];
        const QRgb colour = qRgb(c[0], c[1], c[2]);
        const bool asShown = index != spare && colour == shown[i];
        if (still[i] && !asShown)
            dense[i] = sparse[i] = runs[i] = spare;
        else if (!asShown)
            sparse[i] = runs[i] = index;
        else {
            // Either shows it: the run to the left goes on where it can.
            sparse[i] = spare;
            const uint8_t left = i % size_t(width) ? runs[i - 1] : spare;
            runs[i] = left == index ? index : spare;
        }
        if (!still[i])
            shown[i] = colour;
    }
    // A frame that changes nothing: the writer finds so by comparing every pixel through both
    // palettes, and passes transparent ones at once. Around a frame's changes still pixels keep
    // their indices: left transparent there, a long animation's sticker came out larger.
    if (GifPalette::markedRect(still, width, false).isEmpty()) {
        std::fill(dense.begin(), dense.end(), spare);
        std::fill(runs.begin(), runs.end(), spare);
    }
}

} // namespace

struct GifEncoder::Private
{
    Private(QSize size, int loopCount, const QRegion &flat, std::optional<int> maxColours,
            PaletteEffort effort)
        : size(size)
        , loopCount(loopCount)
        , palettes(flat & QRect(QPoint(), size), MinPsnr, MaxMeanDifference,
                   maxColours.value_or(GifPalettes::MaxColours), !maxColours, effort)
    {
    }

    QSize size;
    int loopCount = 0;
    GifPalettes palettes;
    bool clear = false; // a frame has clear pixels: every frame replaces the one before
    // Whether frames are written this way: with a clear colour, the dense way only.
    bool writes(int variant) const { return !clear || variant == Dense; }
    // The same frames written in each way; the smallest of each frame is kept.
    struct Writer
    {
        CGIF *gif = nullptr;
        QByteArray bytes;
    };
    Writer writers[Variants];
    std::optional<GifClearFrames> clearFrames; // the dense way, where frames have clear pixels
    std::vector<uint8_t> sharedTable; // the shared palette and its spare entry, as written
    bool started = false;
    bool failed = false;
    QImage previous; // the frame before, as it was given
    std::vector<QRgb> shown; // what a viewer shows after the frames written so far
    // A frame as it is written, while both writers write it on threads of their own.
    struct Frame
    {
        std::vector<uint8_t> indices[Variants];
        std::vector<uint8_t> table; // a palette of the frame's own and its spare entry
        int transparent = -1; // the index of pixels that stay as the frame before left them
        uint16_t delay = 0;
    };
    std::future<bool> writing[Variants];
    std::future<bool> learning;
    // Each frame keeps the smallest of its blocks: the least of what each frame added to the
    // writers, summed, is what the file holds at least.
    qint64 writtenBy[Variants] {};
    qint64 atLeast = 0;

    void countWritten()
    {
        qint64 least = -1;
        for (int i = 0; i < Variants; ++i) {
            if (!writes(i))
                continue;
            const qint64 size = clearFrames ? clearFrames->bytes().size() : writers[i].bytes.size();
            const qint64 added = size - std::exchange(writtenBy[i], size);
            least = least < 0 ? added : std::min(least, added);
        }
        atLeast += std::max<qint64>(least, 0);
    }

    bool waitForPalette() { return !learning.valid() || learning.get(); }

    bool waitForWriters()
    {
        bool written = true;
        for (std::future<bool> &future : writing)
            if (future.valid())
                written = future.get() && written;
        return written;
    }

    // Frames with clear pixels, which the writer of such frames places and clears as needed.
    static bool addClear(GifClearFrames *frames, const std::shared_ptr<Frame> &frame)
    {
        return frames->add(frame->indices[Dense], frame->transparent, frame->table, frame->delay);
    }

    static bool add(Writer *writer, const std::shared_ptr<Frame> &frame, int which)
    {
        CGIF_FrameConfig config {};
        config.pImageData = frame->indices[which].data();
        if (!frame->table.empty()) {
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

    // A frame that uses few of its palette's colours gets a table of just those: its codes
    // take fewer bits.
    static void compact(Frame &frame, const uint8_t *table, int colours)
    {
        bool used[256] = {};
        int count = 0;
        qint64 shown = 0;
        for (const uint8_t index : frame.indices[Dense]) {
            if (index < colours && !used[index]) {
                used[index] = true;
                ++count;
            }
            shown += index < colours;
        }
        if (GifCodes::bits(count + 1) >= GifCodes::bits(colours + 1))
            return;
        // A frame on the shared palette pays for a table of its own in full; its codes save a
        // bit only while the code table is young (a frame's codes taken as half its pixels).
        const int tableBytes = 3 << GifCodes::bits(count + 1);
        if (frame.table.empty()
            && GifCodes::bitsSaved(shown / 2, GifCodes::bits(colours + 1),
                                   GifCodes::bits(count + 1))
                    / 8
                <= tableBytes)
            return;
        uint8_t to[256] = {};
        std::vector<uint8_t> compacted;
        for (int i = 0; i < colours; ++i) {
            if (!used[i])
                continue;
            to[i] = uint8_t(compacted.size() / 3);
            compacted.insert(compacted.end(), table + 3 * i, table + 3 * i + 3);
        }
        to[colours] = uint8_t(count);
        // The spare entry, and one more where a table would otherwise have a single entry.
        compacted.insert(compacted.end(), { 0, 0, 0 });
        if (count == 0)
            compacted.insert(compacted.end(), { 0, 0, 0 });
        for (std::vector<uint8_t> &indices : frame.indices)
            for (uint8_t &index : indices)
                index = to[index];
        frame.table = std::move(compacted);
        if (frame.transparent >= 0)
            frame.transparent = count;
    }

    ~Private()
    {
        waitForPalette();
        waitForWriters();
        for (Writer &writer : writers)
            if (writer.gif)
                cgif_close(writer.gif);
    }

    bool start()
    {
        started = true;
        if (!palettes.settle())
            return false;
        const std::optional<GifPalette> &shared = palettes.shared();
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
        config.pWriteFn = appendGifBytes;
        if (clear) {
            clearFrames.emplace(config);
            return true;
        }
        for (int i = 0; i < Variants; ++i) {
            if (!writes(i))
                continue;
            config.pContext = &writers[i].bytes;
            if (!(writers[i].gif = cgif_newgif(&config)))
                return false;
        }
        return true;
    }
};

GifEncoder::GifEncoder(QSize size, int loopCount, const QRegion &flat,
                       std::optional<int> maxColours, PaletteEffort effort)
    : d(std::make_unique<Private>(size, loopCount, flat, maxColours, effort))
{
}

GifEncoder::~GifEncoder() = default;

void GifEncoder::expectFrames(int count)
{
    d->failed = !d->waitForPalette() || d->failed;
    d->palettes.expectFrames(count);
}

// Learned on a thread of its own while the next frame is made; one frame at a time.
void GifEncoder::addToPalette(const QImage &frame)
{
    std::vector<uint8_t> clear;
    const QImage opaque = GifPalette::opaqueOf(frame, &clear);
    d->clear = d->clear || !clear.empty();
    d->failed = !d->waitForPalette() || d->failed;
    d->learning = std::async(std::launch::async, &GifPalettes::learn, &d->palettes, opaque,
                             std::move(clear));
}

bool GifEncoder::write(const QImage &frame, int delayMs)
{
    d->failed = !d->waitForPalette() || d->failed;
    if (!d->failed && frame.size() == d->size && (d->started || d->start()))
        d->failed = !writeFrame(frame, delayMs);
    else
        d->failed = true;
    return !d->failed;
}

// Maps the frame to its palette here, while the frame before is still being written.
bool GifEncoder::writeFrame(const QImage &given, int delayMs)
{
    auto written = std::make_shared<Private::Frame>();
    std::vector<uint8_t> &dense = written->indices[Dense];
    dense.resize(size_t(d->size.width()) * d->size.height());
    written->delay = uint16_t(qBound(0, int(std::lround(delayMs / 10.0)), 0xffff));
    std::vector<uint8_t> clear;
    const QImage frame = GifPalette::opaqueOf(given, &clear);
    const std::vector<uint8_t> still = d->previous.isNull() || d->clear
        ? std::vector<uint8_t>()
        : GifPalette::stillPixels(d->previous, frame);
    GifPalette own;
    bool ownPalette = false;
    if (!d->palettes.map(frame, still, dense, own, &ownPalette))
        return false;
    const int colours = ownPalette ? own.count() : d->palettes.shared()->count();
    if (ownPalette)
        written->table = own.tableWithSpare();
    const uint8_t *table = ownPalette ? written->table.data() : d->sharedTable.data();
    if (d->clear) {
        // The spare entry is the clear colour.
        written->transparent = colours;
        for (size_t i = 0; i < clear.size(); ++i)
            if (clear[i])
                dense[i] = uint8_t(colours);
    } else if (still.empty()) {
        d->shown.resize(dense.size());
        for (size_t i = 0; i < dense.size(); ++i) {
            const uint8_t *c = &table[3 * dense[i]];
            d->shown[i] = qRgb(c[0], c[1], c[2]);
        }
        written->indices[Sparse] = written->indices[Runs] = dense;
    } else {
        // The spare entry is transparent: still areas stay exactly as shown, whatever palette
        // each frame has.
        written->transparent = colours;
        keepShown(still, table, uint8_t(colours), d->size.width(), written->indices, d->shown);
    }
    Private::compact(*written, table, colours);
    d->previous = frame;
    if (!d->waitForWriters())
        return false;
    d->countWritten();
    if (d->clearFrames)
        d->writing[Dense]
            = std::async(std::launch::async, &Private::addClear, &*d->clearFrames, written);
    else
        for (int i = 0; i < Variants; ++i)
            if (d->writes(i))
                d->writing[i]
                    = std::async(std::launch::async, &Private::add, &d->writers[i], written, i);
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
    if (d->clearFrames)
        return d->clearFrames->finish();
    return smallerFrames(
        { d->writers[Sparse].bytes, d->writers[Dense].bytes, d->writers[Runs].bytes });
}

qint64 GifEncoder::bytesAtLeast() const
{
    return d->atLeast;
}

QByteArray GifEncoder::encode(const FrameStream &frames, int maxColours,
                              const std::atomic<bool> &cancelled, ByteCap *cap,
                              PaletteEffort effort)
{
    if (frames.isEmpty())
        return {};
    GifEncoder encoder(frames.size, frames.loopCount, {},
                       std::min(maxColours, int(GifPalettes::MaxColours)), effort);
    encoder.expectFrames(frames.count());
    const bool learnt = frames.pass([&](int, const QImage &frame) {
        encoder.addToPalette(frame);
        return !cancelled;
    });
    const bool written = learnt && frames.pass([&](int index, const QImage &frame) {
        return !cancelled && encoder.write(frame, frames.delays[index])
            && !(cap && cap->passedBy(encoder.bytesAtLeast(), index));
    });
    const QByteArray file = encoder.finish();
    return written && !cancelled ? file : QByteArray();
}

} // namespace codec
