/*
 * Turns a sticker's bytes into frames, durations and a format name, through VideoFrames for WebM
 * and animated PNG, otherwise through QImageReader.
 */
#include "support/stickerfile.h"

#include "support/videoframes.h"

#include <QBuffer>
#include <QImageReader>

DecodedSticker DecodedSticker::of(const QByteArray &file, sticker::Format format)
{
    DecodedSticker decoded;
    if (format == sticker::Format::WebM || format == sticker::Format::Apng) {
        const VideoFrames video = VideoFrames::decode(file);
        decoded.format = video.container + QLatin1Char('/') + video.codec;
        for (qsizetype i = 0; i < video.images.size(); ++i) {
            decoded.images << video.images[i];
            decoded.durations << int(video.durationsMs[i]);
        }
        return decoded;
    }
    QBuffer buffer;
    buffer.setData(file);
    QImageReader reader(&buffer);
    decoded.format = QString::fromLatin1(reader.format());
    // imageCount() is 0 where the count is unknown, so such a file passes as still and gives one
    // frame at most.
    const bool animated = reader.supportsAnimation() && reader.imageCount() > 1;
    for (QImage image = reader.read(); !image.isNull(); image = reader.read()) {
        decoded.images << image.convertToFormat(QImage::Format_RGBA8888);
        // Asked after read(), this is how long the frame just read stays up.
        decoded.durations << reader.nextImageDelay();
        if (!animated)
            break;
    }
    return decoded;
}
