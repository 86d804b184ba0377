/*
 * Encodes frames one by one into a WebP animation in memory with libwebp's animation encoder. Each
 * frame is converted to RGBA, imported into a picture and added at its start time, the sum of the
 * delays before it. A closing call without a picture ends the last frame, and only then can the
 * file be assembled.
 */
#include "codec/webpwriter.h"

#include <memory>
#include <webp/encode.h>
#include <webp/mux.h>

namespace codec {

QByteArray writeWebP(const FrameStream &frames, int quality, const std::atomic<bool> &cancelled)
{
    if (frames.isEmpty())
        return {};
    const QSize size = frames.size;
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options))
        return {};
    // WebP counts plays, the first included: 0 is forever.
    options.anim_params.loop_count = frames.loopCount < 0 ? 0 : frames.loopCount + 1;
    // Off: measured on the benchmark's animations it left lossy files byte for byte the same and
    // shrank a lossless one by 0.8 %, at twice the time of a search.
    options.minimize_size = 0;
    std::unique_ptr<WebPAnimEncoder, decltype(&WebPAnimEncoderDelete)> encoder(
        WebPAnimEncoderNew(size.width(), size.height(), &options), WebPAnimEncoderDelete);
    WebPConfig config;
    if (!encoder || !WebPConfigInit(&config))
        return {};
    // In lossless mode libwebp reads quality as effort spent on compression, not as loss, so 100
    // becomes a fixed 75 there.
    config.lossless = quality >= 100;
    config.quality = config.lossless ? 75 : float(quality);
    config.method = 4;
    config.alpha_quality = 100;
    int timestamp = 0;
    const bool passed = frames.pass([&](int index, const QImage &frame) {
        const QImage image = frame.convertToFormat(QImage::Format_RGBA8888);
        WebPPicture picture;
        if (cancelled || image.size() != size || !WebPPictureInit(&picture))
            return false;
        picture.use_argb = 1;
        picture.width = image.width();
        picture.height = image.height();
        const bool ok
            = WebPPictureImportRGBA(&picture, image.constBits(), int(image.bytesPerLine()))
            && WebPAnimEncoderAdd(encoder.get(), &picture, timestamp, &config);
        // Reached whether or not the import or the add succeeded, so the picture's pixels are
        // freed either way.
        WebPPictureFree(&picture);
        timestamp += frames.delays[index];
        return ok;
    });
    WebPData data;
    WebPDataInit(&data);
    // The null picture gives the end time of the last frame: delays of 100 and 200 start frames at
    // 0 and 100 and close at 300. At least 1 keeps the end after the start when a single frame has
    // no delay.
    if (!passed || !WebPAnimEncoderAdd(encoder.get(), nullptr, std::max(timestamp, 1), nullptr)
        || !WebPAnimEncoderAssemble(encoder.get(), &data))
        return {};
    const QByteArray file(reinterpret_cast<const char *>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    return file;
}

} // namespace codec
