#include "sticker/stickerencoder.h"

#include "codec/apngwriter.h"
#include "codec/colourreducer.h"
#include "codec/framesahead.h"
#include "codec/gifencoder.h"
#include "codec/writermodule.h"

#include <QBuffer>
#include <QImageWriter>
#include <cmath>
#include <memory>

namespace sticker {

namespace {

QByteArray qtPng(const QImage &image)
{
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(0); // the strongest compression
    return writer.write(image) ? file : QByteArray();
}

// Animations are not dithered: measured on a moving gradient and a panning photograph, dither
// that changes from frame to frame made every file larger (up to three times) and less faithful.
float ditheringFor(const codec::FrameStream &frames)
{
    return frames.isAnimated() ? 0.0f : 1.0f;
}

// Of the frames, those whose index the picks hold (in order), as a pass of its own.
codec::FrameStream picked(const codec::FrameStream &frames, const QList<int> &picks)
{
    codec::FrameStream some = frames;
    some.delays.clear();
    for (const int index : picks)
        some.delays << frames.delays.value(index);
    some.pass = [frames, picks](const codec::FrameStream::Take &take) {
        qsizetype taken = 0;
        frames.pass([&](int index, const QImage &frame) {
            if (taken < picks.size() && index == picks[taken] && !take(int(taken++), frame))
                return false;
            return taken < picks.size();
        });
        return taken == picks.size();
    };
    return some;
}

// The first frames alone.
codec::FrameStream firstFrames(const codec::FrameStream &frames, int count)
{
    QList<int> picks;
    for (int i = 0; i < count; ++i)
        picks << i;
    return picked(frames, picks);
}

// As many frames, spread evenly over the whole from the first.
codec::FrameStream spreadFrames(const codec::FrameStream &frames, int count)
{
    QList<int> picks;
    for (int i = 0; i < count; ++i)
        picks << int(qint64(i) * frames.count() / count);
    return picked(frames, picks);
}

// A still in fewer colours is written indexed: the smallest PNG.
QImage indexedStill(const QImage &image, int colours, const std::atomic<bool> &cancelled)
{
    codec::ColourReducer reducer(colours, 1.0f);
    return reducer.learn(codec::FrameStream::of({ image }, { 0 }), cancelled)
        ? reducer.reduce(image)
        : QImage();
}

// How a palette of fewer colours is made: dithered or not, from which frames (an animated PNG's)
// and how carefully.
struct Palette
{
    float dithering;
    const codec::FrameStream *from = nullptr; // null: the frames written
    codec::PaletteEffort effort = codec::PaletteEffort::Careful;
};

// The frames in fewer colours, as RGBA, one at a time: the palette is learnt from palette.from
// (the frames themselves where null) in a pass of its own before the first frame is given.
codec::FrameStream inColours(const codec::FrameStream &frames, int colours, const Palette &palette,
                             const std::atomic<bool> &cancelled)
{
    auto reducer
        = std::make_shared<codec::ColourReducer>(colours, palette.dithering, palette.effort);
    if (!reducer->learn(palette.from ? *palette.from : frames, cancelled))
        return {};
    codec::FrameStream fewer = frames;
    fewer.pass = [frames, reducer](const codec::FrameStream::Take &take) {
        return frames.pass([&](int index, const QImage &frame) {
            const QImage reduced = reducer->reduce(frame);
            return !reduced.isNull()
                && take(index, reduced.convertToFormat(QImage::Format_RGBA8888));
        });
    };
    return fewer;
}

// The frames, telling progress of each taken in any pass: a GIF and an APNG in fewer colours
// take every frame twice (learning the palette, then writing), the others once.
codec::FrameStream counted(const codec::FrameStream &frames, Format format, int quality,
                           const StickerEncoder::Progress &progress)
{
    const int passes = format == Format::Gif || (format == Format::Apng && quality < 100) ? 2 : 1;
    const double total = double(std::max(frames.count(), 1)) * passes;
    auto taken = std::make_shared<std::atomic<int>>(0);
    codec::FrameStream telling = frames;
    telling.pass = [frames, taken, total, progress](const codec::FrameStream::Take &take) {
        return frames.pass([&](int index, const QImage &frame) {
            const bool more = take(index, frame);
            progress(std::min(1.0, ++*taken / total));
            return more;
        });
    };
    return telling;
}

QByteArray write(Format format, const codec::FrameStream &frames, int quality,
                 const Palette &palette, const std::atomic<bool> &cancelled, codec::ByteCap *cap)
{
    if (frames.isEmpty())
        return {};
    if (format == Format::Gif)
        return codec::GifEncoder::encode(frames, StickerEncoder::coloursAt(quality), cancelled, cap,
                                         palette.effort);
    if (format == Format::Png) {
        const QImage still = frames.first();
        if (still.isNull())
            return {};
        if (quality < 100)
            return qtPng(indexedStill(still, StickerEncoder::coloursAt(quality), cancelled));
        // Every colour: the smaller of Qt's file and the program's own, which deflates flat
        // pictures better (a cartoon 5 % smaller) and photographs worse (2 % larger).
        const QByteArray qt = qtPng(still), own = codec::writePng(still);
        return own.isEmpty() || (!qt.isEmpty() && qt.size() <= own.size()) ? qt : own;
    }
    if (format == Format::Apng) {
        // Mapping a frame to the palette takes about as long as deflating it: the next frame is
        // mapped on the other core meanwhile.
        const codec::FrameStream fewer = quality < 100
            ? codec::madeAhead(
                inColours(frames, StickerEncoder::coloursAt(quality), palette, cancelled))
            : frames;
        // Some phones play only an RGBA animated PNG.
        return fewer.isEmpty() ? QByteArray() : codec::writeApng(fewer, cancelled, cap);
    }
    const codec::ModuleWriters *module = codec::WriterModule::writers();
    if (!module)
        return {};
    switch (format) {
    case Format::WebP:
        return module->webp(frames, quality, cancelled);
    case Format::WebM:
        return module->webm(frames, int(std::lround(4 + (100 - quality) * 0.59)), cancelled, cap);
    default:
        return {};
    }
}

} // namespace

int StickerEncoder::coloursAt(int quality)
{
    return int(std::lround(16.0 * std::pow(2.0, std::clamp(quality, 0, 100) / 25.0)));
}

bool StickerEncoder::onOneThread(Format format, int quality)
{
    return format == Format::WebP || (format == Format::Apng && quality >= 100);
}

int StickerEncoder::floorQuality(Format format)
{
    return format == Format::WebP || format == Format::WebM ? 30 : 25;
}

QByteArray StickerEncoder::encode(Format format, const codec::FrameStream &frames, int quality,
                                  const std::atomic<bool> &cancelled, codec::ByteCap *cap,
                                  const Progress &progress)
{
    const QByteArray file
        = write(format, progress ? counted(frames, format, quality, progress) : frames, quality,
                Palette { ditheringFor(frames) }, cancelled, cap);
    return cap && cap->passedBy(file.size(), frames.count()) ? QByteArray() : file;
}

QByteArray StickerEncoder::encodeFirst(Format format, const codec::FrameStream &frames, int count,
                                       int quality, const std::atomic<bool> &cancelled,
                                       codec::ByteCap *cap)
{
    // Made as the whole animation's are: undithered, and in a palette learnt from frames spread
    // over the whole, as a full encode learns it from every frame. A palette of the first frames
    // alone fits them better than the whole's does; with it (and the first frame dithered as a
    // still), probes foretold the benchmark's animated PNGs from 0.7 to 1.8 times their size,
    // now within 8 %. The first frame alone gets a rough palette, in a third of the time or
    // less: its bytes weigh against the growth of the few after it, and a rough one left the
    // benchmark's stickers foretold a little lower and nearer the limit, 0.1 to 0.3 dB better
    // (a GIF's first frame of the photograph, careful, took half its probe). The few frames'
    // own palette stays careful: rough, an animated PNG's noise foretold them 9 % larger at 32
    // colours, and lower qualities were chosen; a GIF's, at its best quality, foretold a
    // 600-frame animation of flat shapes so far off that its search took 7 encodes, not 2.
    const codec::FrameStream spread = spreadFrames(frames, count);
    const codec::PaletteEffort effort
        = count == 1 ? codec::PaletteEffort::Rough : codec::PaletteEffort::Careful;
    const QByteArray file = write(
        format, firstFrames(frames, count), quality,
        Palette { ditheringFor(frames), count > 1 ? &spread : nullptr, effort }, cancelled, cap);
    return cap && cap->passedBy(file.size(), count) ? QByteArray() : file;
}

} // namespace sticker
