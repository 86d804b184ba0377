/*
 * Turns the bytes of a video or animated image into RGBA pictures with start times and durations
 * in milliseconds. The bytes go through a temporary file into FFmpeg's demuxer; packets of the
 * first stream go to the decoder, and each frame that comes out is converted and appended. The
 * three lists grow together, so one index means the same frame in each. Missing durations are
 * filled in at the end, when all the start times are known.
 */
#include "support/videoframes.h"

#include <QTemporaryFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

VideoFrames VideoFrames::decode(const QByteArray &file)
{
    VideoFrames video;
    QTemporaryFile stored;
    // Flushed because FFmpeg opens the file by name and would not see bytes still in Qt's buffer.
    // A failure here or in opening returns an empty result.
    if (!stored.open() || stored.write(file) != file.size() || !stored.flush())
        return video;
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, stored.fileName().toLocal8Bit().constData(), nullptr, nullptr)
        < 0)
        return video;
    avformat_find_stream_info(format, nullptr);
    video.container = QString::fromLatin1(format->iformat->name);
    const AVStream *stream = format->streams[0];
    const AVCodecID id = stream->codecpar->codec_id;
    video.codec = QString::fromLatin1(avcodec_get_name(id));
    const AVCodec *decoder = id == AV_CODEC_ID_VP9 ? avcodec_find_decoder_by_name("libvpx-vp9")
                                                   : avcodec_find_decoder(id);
    AVCodecContext *codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, stream->codecpar);
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    SwsContext *scaler = nullptr;
    // One packet may give no frame or several, so this drains the decoder until it reports that it
    // needs more input or has ended.
    const auto take = [&] {
        while (avcodec_receive_frame(codec, frame) >= 0) {
            QImage image(frame->width, frame->height, QImage::Format_RGBA8888);
            // Source and target sizes are equal, so only the pixel format changes. The context is
            // reused until a frame differs in size or format.
            scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                          AVPixelFormat(frame->format), frame->width, frame->height,
                                          AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
            uint8_t *target[] = { image.bits() };
            const int stride[] = { int(image.bytesPerLine()) };
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, target, stride);
            if (frame->format == AV_PIX_FMT_YUVA420P) {
                // The alpha plane as decoded: in a process that had converted larger frames
                // before, swscale gave a 100-pixel frame's clear corner an alpha of 61.
                for (int y = 0; y < frame->height; ++y) {
                    // The alpha plane has full resolution, one byte per pixel, and its rows may be
                    // padded, hence linesize. Alpha is the fourth byte of each RGBA pixel.
                    const uint8_t *alpha = frame->data[3] + y * frame->linesize[3];
                    uint8_t *line = image.scanLine(y);
                    for (int x = 0; x < frame->width; ++x)
                        line[4 * x + 3] = alpha[x];
                }
            }
            video.images << image;
            // For example, timestamp 3 in a time base of 1/25 becomes 120 ms.
            video.startsMs << av_rescale_q(frame->best_effort_timestamp, stream->time_base,
                                           { 1, 1000 });
            video.durationsMs << av_rescale_q(frame->pkt_duration, stream->time_base, { 1, 1000 });
        }
    };
    if (decoder && avcodec_open2(codec, decoder, nullptr) >= 0) {
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == 0 && avcodec_send_packet(codec, packet) >= 0)
                take();
            av_packet_unref(packet);
        }
        // A null packet tells the decoder that the input is over, so that it hands out the frames
        // it still holds.
        avcodec_send_packet(codec, nullptr);
        take();
    }
    // Matroska gives each block's time but only the whole's length: a frame lasts until the next.
    const qint64 totalMs = format->duration > 0 ? format->duration / (AV_TIME_BASE / 1000) : 0;
    // With starts 0, 40 and 80, a total of 120 and no durations, each frame gets 40 ms. Positive
    // durations stay as they are.
    for (qsizetype i = 0; i < video.durationsMs.size(); ++i) {
        if (video.durationsMs[i] <= 0)
            video.durationsMs[i] = (i + 1 < video.startsMs.size() ? video.startsMs[i + 1] : totalMs)
                - video.startsMs[i];
    }
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return video;
}
