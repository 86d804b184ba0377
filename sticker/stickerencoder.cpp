#include "sticker/stickerencoder.h"

#include "codec/apngwriter.h"
#include "codec/colourreducer.h"
#include "codec/gifencoder.h"
#include "codec/writermodule.h"

#include <QBuffer>
#include <QImageWriter>
#include <cmath>
#include <memory>

namespace sticker {

namespace {

QByteArray writePng(const QImage &image)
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

// A still in fewer colours is written indexed: the smallest PNG.
QImage indexedStill(const QImage &image, int colours, const std::atomic<bool> &cancelled)
{
    codec::ColourReducer reducer(colours, 1.0f);
    return reducer.learn(codec::FrameStream::of({ image }, { 0 }), cancelled)
        ? reducer.reduce(image)
        : QImage();
}

// The frames in fewer colours, as RGBA, one at a time: the palette is learnt in a pass of its
// own before the first frame is given.
codec::FrameStream inColours(const codec::FrameStream &frames, int colours,
                             const std::atomic<bool> &cancelled)
{
    auto reducer = std::make_shared<codec::ColourReducer>(colours, ditheringFor(frames));
    if (!reducer->learn(frames, cancelled))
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
                 const std::atomic<bool> &cancelled, codec::ByteCap *cap)
{
    if (frames.isEmpty())
        return {};
    if (format == Format::Gif)
        return codec::GifEncoder::encode(frames, StickerEncoder::coloursAt(quality), cancelled,
                                         cap);
    if (format == Format::Png) {
        const QImage still = frames.first();
        if (still.isNull())
            return {};
        return writePng(quality < 100
                            ? indexedStill(still, StickerEncoder::coloursAt(quality), cancelled)
                            : still);
    }
    if (format == Format::Apng) {
        const codec::FrameStream fewer = quality < 100
            ? inColours(frames, StickerEncoder::coloursAt(quality), cancelled)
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
                cancelled, cap);
    return cap && cap->passedBy(file.size(), frames.count()) ? QByteArray() : file;
}

} // namespace sticker
