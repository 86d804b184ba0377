/*
 * Reads an encoded picture frame by frame from memory through QImageReader, and answers beforehand
 * whether it is animated and small enough to decode. next() moves forward only, so playing again
 * takes a new reader.
 */
#include "pictures/animationreader.h"

namespace pictures {

AnimationReader::AnimationReader(const QByteArray &encoded)
{
    m_buffer.setData(encoded);
    m_buffer.open(QIODevice::ReadOnly);
    m_reader.setDevice(&m_buffer);
}

bool AnimationReader::isAnimation()
{
    return m_reader.supportsAnimation() && m_reader.imageCount() > 1;
}

bool AnimationReader::isWithinBounds()
{
    const qint64 frames = m_reader.imageCount();
    const QSize size = m_reader.size();
    qint64 pixels = qint64(size.width()) * size.height();
    // Qt reports the first image's size; its reader composes every frame on the logical screen.
    const QByteArray &bytes = m_buffer.data();
    if (bytes.size() >= 10 && (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))) {
        // The low byte comes first: bytes 64 and 1 give 64 + 256 = 320.
        const auto word = [&bytes](int at) {
            return qint64(uchar(bytes[at])) | qint64(uchar(bytes[at + 1])) << 8;
        };
        pixels = qMax(pixels, word(6) * word(8));
    }
    // The product counts pixels over all frames, in 64 bits so that large sizes do not overflow.
    return frames <= MaxFrames && size.isValid() && frames * pixels <= MaxTotalPixels;
}

int AnimationReader::loopCount()
{
    return m_reader.loopCount();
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

} // namespace pictures
