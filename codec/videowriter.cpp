/*
 * Encodes frames as VP9 with alpha and muxes them into a WebM held in a byte array. writeWebM()
 * opens a Muxing, writes the header and hands over to write(), which converts each frame to RGBA
 * and passes it to encode(). There the scaler turns it into the encoder's pixel format, and the
 * packets that come out go to the muxer, whose output lands in MemoryFile. The encoder is flushed
 * before the trailer is written. Muxing's destructor frees the FFmpeg objects, also after a step
 * that failed.
 */
#include "codec/videowriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <functional>
#include <map>
#include <memory>

namespace codec {

namespace {

// The file in memory; the muxers seek back to fill in sizes and cues.
struct MemoryFile
{
    QByteArray bytes;
    qint64 at = 0;

    static int write(void *opaque, uint8_t *data, int count)
    {
        auto *file = static_cast<MemoryFile *>(opaque);
        // Overwrites in place after a seek back and grows the array only past its end: with 100
        // bytes and at = 96, writing 8 replaces 4 and adds 4.
        const qint64 end = file->at + count;
        if (end > file->bytes.size())
            file->bytes.resize(end);
        std::copy_n(data, count, file->bytes.data() + file->at);
        file->at = end;
        return count;
    }
    static int64_t seek(void *opaque, int64_t offset, int whence)
    {
        auto *file = static_cast<MemoryFile *>(opaque);
        // AVSEEK_FORCE is a flag that may be added to whence, so it is masked off first.
        // AVSEEK_SIZE only asks for the size and must not move the position.
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return file->bytes.size();
        case SEEK_SET:
            file->at = offset;
            break;
        case SEEK_CUR:
            file->at += offset;
            break;
        case SEEK_END:
            file->at = file->bytes.size() + offset;
            break;
        default:
            return -1;
        }
        return file->at;
    }
};

// The I/O context holds the address of file, so a Muxing must stay where it was made while it is
// open.
struct Muxing
{
    MemoryFile file;
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    AVStream *stream = nullptr;
    SwsContext *scaler = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    std::map<int64_t, int> m_durations; // of the frames sent, by their times
    int m_packets = 0; // written to the file
    qint64 m_packetBytes = 0; // theirs; the muxer may hold a cluster back before writing it

    ~Muxing()
    {
        // avformat_free_context() leaves an I/O context supplied by the caller alone, so it goes
        // first, while format still leads to it. The buffer is freed through pb because the
        // library may have replaced the one open() allocated.
        if (format && format->pb) {
            av_freep(&format->pb->buffer);
            avio_context_free(&format->pb);
        }
        avformat_free_context(format);
        avcodec_free_context(&codec);
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }

    bool open(const char *muxer, const char *encoder, AVPixelFormat pixels, QSize size,
              const std::function<void(AVCodecContext *)> &configure)
    {
        const AVCodec *found = avcodec_find_encoder_by_name(encoder);
        if (!found || avformat_alloc_output_context2(&format, nullptr, muxer, nullptr) < 0)
            return false;
        constexpr int BufferSize = 64 * 1024;
        auto *buffer = static_cast<unsigned char *>(av_malloc(BufferSize));
        format->pb = avio_alloc_context(buffer, BufferSize, 1, &file, nullptr, &MemoryFile::write,
                                        &MemoryFile::seek);
        stream = avformat_new_stream(format, nullptr);
        codec = avcodec_alloc_context3(found);
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!format->pb || !stream || !codec || !frame || !packet)
            return false;
        codec->width = size.width();
        codec->height = size.height();
        codec->pix_fmt = pixels;
        // Times are in milliseconds, so delays serve as pts steps and durations unchanged.
        codec->time_base = { 1, 1000 };
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        // Runs before avcodec_open2(), which is when the encoder reads its options. The stream's
        // parameters are copied only after that call, since opening may fill in header data the
        // muxer needs.
        configure(codec);
        frame->format = pixels;
        frame->width = size.width();
        frame->height = size.height();
        scaler = sws_getContext(size.width(), size.height(), AV_PIX_FMT_RGBA, size.width(),
                                size.height(), pixels, SWS_BICUBIC, nullptr, nullptr, nullptr);
        return scaler && avcodec_open2(codec, found, nullptr) >= 0
            && avcodec_parameters_from_context(stream->codecpar, codec) >= 0
            && av_frame_get_buffer(frame, 0) >= 0;
    }

    bool writeHeader(AVDictionary **options)
    {
        // Only a wish: avformat_write_header() may choose another time base, which is why encode()
        // rescales each packet to the stream's.
        stream->time_base = codec->time_base;
        return avformat_write_header(format, options) >= 0;
    }

    // A null image flushes the encoder.
    bool encode(const QImage *image, qint64 pts, int durationMs)
    {
        if (image) {
            // The encoder may still hold a reference to the last picture's buffer; this gives the
            // frame a buffer of its own before sws_scale() overwrites it.
            if (av_frame_make_writable(frame) < 0)
                return false;
            const uint8_t *source[] = { image->constBits() };
            const int stride[] = { int(image->bytesPerLine()) };
            sws_scale(scaler, source, stride, 0, image->height(), frame->data, frame->linesize);
            frame->pts = pts;
            m_durations[pts] = durationMs;
        }
        if (avcodec_send_frame(codec, image ? frame : nullptr) < 0)
            return false;
        // One frame sent may yield no packet or several, so the loop takes what is ready. EAGAIN
        // means the encoder wants more input, and AVERROR_EOF that a flush has drained it; both
        // are success.
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0)
                return false;
            // Each frame keeps its own time, the last one included.
            if (const auto found = m_durations.find(packet->pts); found != m_durations.end())
                packet->duration = found->second;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Counted before the write, which takes over the packet's data and leaves the packet
            // blank.
            m_packetBytes += packet->size;
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
            ++m_packets;
        }
    }

    QByteArray write(const FrameStream &frames, const std::atomic<bool> &cancelled, ByteCap *cap)
    {
        qint64 pts = 0;
        const bool passed = frames.pass([&](int index, const QImage &image) {
            const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
            // The scaler and the frame were set up for frames.size, so a picture of another size
            // cannot go through them.
            if (cancelled || rgba.size() != frames.size
                || !encode(&rgba, pts, frames.delays[index]))
                return false;
            // Moves on by at least 1 so that no two frames share a time, which is also their key
            // in m_durations: delays of 40, 0 and 30 give times 0, 40 and 41.
            pts += std::max(1, frames.delays[index]);
            // The encoder holds frames back: the file so far holds the packets written.
            return !(cap && cap->passedBy(m_packetBytes, m_packets));
        });
        if (!passed || !encode(nullptr, 0, 0) || av_write_trailer(format) < 0)
            return {};
        // Passes on whatever the I/O buffer still holds, so that file.bytes is whole when it is
        // returned.
        avio_flush(format->pb);
        return file.bytes;
    }
};

} // namespace

QByteArray writeWebM(const FrameStream &frames, int crf, const std::atomic<bool> &cancelled,
                     ByteCap *cap)
{
    if (frames.isEmpty())
        return {};
    Muxing muxing;
    const bool opened = muxing.open("webm", "libvpx-vp9", AV_PIX_FMT_YUVA420P, frames.size,
                                    [crf](AVCodecContext *codec) {
                                        codec->bit_rate = 0; // constant quality
                                        av_opt_set_int(codec->priv_data, "crf", crf, 0);
                                        av_opt_set(codec->priv_data, "deadline", "good", 0);
                                        av_opt_set_int(codec->priv_data, "cpu-used", 4, 0);
                                        av_opt_set_int(codec->priv_data, "row-mt", 1, 0);
                                        codec->thread_count = 2;
                                        // Its lookahead of 25 frames held 40 MB more at 512 ×
                                        // 512 and changed no frame of these files.
                                        av_opt_set_int(codec->priv_data, "lag-in-frames", 0, 0);
                                    });
    if (!opened || !muxing.writeHeader(nullptr))
        return {};
    return muxing.write(frames, cancelled, cap);
}

} // namespace codec
