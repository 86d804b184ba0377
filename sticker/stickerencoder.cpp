#include "sticker/stickerencoder.h"

#include "sticker/colourreducer.h"
#include "sticker/gifwriter.h"
#include "sticker/videowriter.h"
#include "sticker/webpwriter.h"

#include <QBuffer>
#include <QImageWriter>
#include <cmath>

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
float ditheringFor(const StickerFrames &frames)
{
    return frames.isAnimated() ? 0.0f : 1.0f;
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

QByteArray StickerEncoder::encode(Format format, const StickerFrames &frames, int quality,
                                  const std::atomic<bool> &cancelled)
{
    if (frames.images.isEmpty())
        return {};
    switch (format) {
    case Format::Gif:
        return writeGif(frames, coloursAt(quality), ditheringFor(frames), cancelled);
    case Format::WebP:
        return writeWebP(frames, quality, cancelled);
    case Format::WebM:
        return writeWebM(frames, int(std::lround(4 + (100 - quality) * 0.59)), cancelled);
    case Format::Png:
    case Format::Apng:
        break;
    }
    StickerFrames fewer = frames;
    if (quality < 100) {
        fewer.images = ColourReducer(coloursAt(quality), ditheringFor(frames), false)
                           .reduce(frames.images, cancelled);
        if (fewer.images.isEmpty())
            return {};
    }
    if (format == Format::Png)
        return writePng(fewer.images.first());
    // Some phones play only an RGBA animated PNG.
    for (QImage &image : fewer.images)
        image = image.convertToFormat(QImage::Format_RGBA8888);
    return writeApng(fewer, cancelled);
}

} // namespace sticker
