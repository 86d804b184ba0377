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
    return frames <= MaxFrames && size.isValid()
        && frames * size.width() * size.height() <= MaxTotalPixels;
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
