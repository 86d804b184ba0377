#include "codec/animationreader.h"

#include "codec/pictureformat.h"

namespace codec {

namespace {

bool isGif(const QByteArray &bytes)
{
    const std::optional<PictureFormat> format = PictureFormat::sniff(bytes);
    return format && format->format == Format::Gif;
}

} // namespace

AnimationReader::AnimationReader(const QByteArray &encoded)
{
    m_buffer.setData(encoded);
    m_buffer.open(QIODevice::ReadOnly);
    m_reader.setDevice(&m_buffer);
    // Bytes that are not what their signature says are still found out by trying every reader.
    m_reader.setFormat(PictureFormat::qtNameOf(encoded));
}

bool AnimationReader::isAnimation()
{
    return m_reader.supportsAnimation() && m_reader.imageCount() > 1;
}

bool AnimationReader::isWithinBounds()
{
    const qint64 frames = m_reader.imageCount();
    const QSize canvas = canvasSize();
    const qint64 pixels = qint64(canvas.width()) * canvas.height();
    return frames <= MaxFrames && canvas.isValid() && frames * pixels <= MaxTotalPixels;
}

QSize AnimationReader::canvasSize()
{
    const QSize size = m_reader.size();
    // Qt reports the first image's size; its reader composes every frame on the logical screen.
    const QByteArray &bytes = m_buffer.data();
    if (bytes.size() < 10 || !isGif(bytes))
        return size;
    const auto word = [&bytes](int at) {
        return int(uchar(bytes[at])) | int(uchar(bytes[at + 1])) << 8;
    };
    return size.expandedTo(QSize(word(6), word(8)));
}

int AnimationReader::loopCount()
{
    const QByteArray &bytes = m_buffer.data();
    const qsizetype block = bytes.indexOf(QByteArrayLiteral("\x21\xFF\x0BNETSCAPE2.0"));
    if (block < 0 || !isGif(bytes))
        return m_reader.loopCount();
    // The block holds one sub-block of three bytes: 1, then the count (0 for forever).
    const qsizetype at = block + 14;
    if (at + 4 >= bytes.size() || bytes[at] != 3 || bytes[at + 1] != 1 || bytes[at + 4] != 0)
        return 0;
    const int count = uchar(bytes[at + 2]) | uchar(bytes[at + 3]) << 8;
    return count == 0 ? -1 : count;
}

bool AnimationReader::isUnreadAnimation() const
{
    const QByteArray &bytes = m_buffer.data();
    const std::optional<PictureFormat> format = PictureFormat::sniff(bytes);
    if (!format || format->format != Format::Png)
        return false;
    // The animation control chunk comes before the first image data.
    for (qsizetype at = 8; at + 8 <= bytes.size();) {
        const QByteArray type = bytes.mid(at + 4, 4);
        if (type == "acTL")
            return true;
        if (type == "IDAT")
            return false;
        const quint32 length = quint32(uchar(bytes[at])) << 24 | quint32(uchar(bytes[at + 1])) << 16
            | quint32(uchar(bytes[at + 2])) << 8 | quint32(uchar(bytes[at + 3]));
        at += 12 + qsizetype(length);
    }
    return false;
}

QImage AnimationReader::next(int *delayMs)
{
    if (!m_reader.canRead())
        return {};
    QImage frame = m_reader.read();
    if (delayMs)
        *delayMs = m_reader.nextImageDelay();
    return frame;
}

namespace {

// Reads up to count frames; false if cancelled, if what decodes passes the bounds, or if take
// says stop. A file cut off early ends the frames.
bool readFrames(const QByteArray &encoded, const std::atomic<bool> *cancelled, int count,
                const std::function<bool(int index, const QImage &frame, int delayMs)> &take)
{
    AnimationReader reader(encoded);
    qint64 pixels = 0;
    int delay = 0;
    for (int index = 0; index < count; ++index) {
        if (cancelled && *cancelled)
            return false;
        const QImage frame = reader.next(&delay);
        if (frame.isNull())
            break;
        pixels += qint64(frame.width()) * frame.height();
        if (pixels > AnimationReader::MaxTotalPixels || !take(index, frame, delay))
            return false;
    }
    return true;
}

} // namespace

FrameStream AnimationReader::stream(const QByteArray &encoded, const std::atomic<bool> *cancelled)
{
    FrameStream frames;
    AnimationReader probe(encoded);
    if (!probe.isWithinBounds())
        return frames;
    const bool animated = probe.isAnimation();
    QList<int> delays;
    QSize size;
    const bool read = readFrames(encoded, cancelled, animated ? MaxFrames + 1 : 1,
                                 [&](int, const QImage &frame, int delayMs) {
                                     size = size.expandedTo(frame.size());
                                     delays << (animated ? shownMs(delayMs) : 0);
                                     return delays.size() <= MaxFrames;
                                 });
    if (!read || delays.isEmpty())
        return frames;
    frames.size = size;
    frames.delays = delays;
    frames.loopCount = animated ? probe.loopCount() : 0;
    // Every pass gives the frames the first one counted.
    const int count = int(delays.size());
    frames.pass = [encoded, cancelled, count](const FrameStream::Take &take) {
        int given = 0;
        const bool read
            = readFrames(encoded, cancelled, count, [&](int index, const QImage &frame, int) {
                  ++given;
                  return take(index, frame);
              });
        return read && given == count;
    };
    return frames;
}

} // namespace codec
