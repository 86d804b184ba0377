#include "composite/framelayout.h"

#include <QPainter>
#include <algorithm>

namespace composite {

namespace {

// Shrunk by at most a tenth, or enlarged, a picture filtered bilinearly looks as one averaged
// over each pixel's area (55 dB apart on photographs, 30 on stripes a pixel wide) in half the
// time or less: the picture shown at start is a little larger than the box. Shrunk further,
// it is averaged, which keeps fine detail from breaking up into bands.
QImage scaledSmoothly(const QImage &frame, const QSize &size)
{
    if (size.width() * 10 < frame.width() * 9 || size.height() * 10 < frame.height() * 9)
        return frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage image(
        size, frame.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(), size), frame);
    return image;
}

// The smallest rectangle holding every pixel of a 32-bit image with alpha that is not clear.
QRect coveredRect(const QImage &image)
{
    int top = -1, bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int x = 0;
        while (x < image.width() && qAlpha(line[x]) == 0)
            ++x;
        if (x == image.width())
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, x);
        int last = image.width() - 1;
        while (qAlpha(line[last]) == 0)
            --last;
        right = std::max(right, last);
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

FrameLayout::FrameLayout(QSize box, qreal screenRatio, qreal pictureRatio)
    : m_box(box)
    , m_screenRatio(screenRatio)
    , m_pictureRatio(pictureRatio)
{
}

QRect FrameLayout::fittedRect(const QSizeF &picture, const QSize &box)
{
    QSizeF shown = picture;
    if (shown.width() > box.width() || shown.height() > box.height())
        shown = picture.scaled(QSizeF(box), Qt::KeepAspectRatio);
    const QSize size = shown.toSize().expandedTo(QSize(1, 1));
    return QRect(QPoint((box.width() - size.width()) / 2, (box.height() - size.height()) / 2),
                 size);
}

QRect FrameLayout::shownRect(const QSize &frame) const
{
    return fittedRect(QSizeF(frame) / m_pictureRatio, m_box);
}

QImage FrameLayout::prepared(const QImage &frame) const
{
    if (frame.isNull())
        return {};
    const QSize shown = shownRect(frame.size()).size();
    if (shown == (QSizeF(frame.size()) / m_pictureRatio).toSize()) {
        QImage image = frame;
        image.setDevicePixelRatio(m_pictureRatio);
        return image;
    }
    QImage image = scaledSmoothly(frame, (QSizeF(shown) * m_screenRatio).toSize());
    image.setDevicePixelRatio(m_screenRatio);
    return image;
}

QImage FrameLayout::painted(const QImage &frame, const QColor &background, QPointF offset,
                            const QImage &over) const
{
    QImage image((QSizeF(m_box) * m_screenRatio).toSize(), QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    // The same transformation as the window's painter applies to the box.
    painter.translate(offset);
    painter.scale(m_screenRatio, m_screenRatio);
    painter.fillRect(QRect(QPoint(), m_box), background);
    const QImage shown = prepared(frame);
    if (!shown.isNull())
        painter.drawImage(shownRect(frame.size()).topLeft(), shown);
    if (!over.isNull()) {
        painter.resetTransform();
        painter.drawImage(over.offset(), over);
    }
    return image;
}

QImage FrameLayout::drawnCaptions(const balloon::CaptionLayer &captions, QPointF offset) const
{
    if (captions.isEmpty())
        return {};
    QImage image((QSizeF(m_box) * m_screenRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(offset);
    painter.scale(m_screenRatio, m_screenRatio);
    painter.setClipRect(QRect(QPoint(), m_box));
    captions.draw(painter);
    painter.end();
    return coveredPart(image);
}

// A text across the bottom covers a third of the box, a balloon less.
QImage FrameLayout::coveredPart(const QImage &drawn)
{
    const QImage image = drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect covered = coveredRect(image);
    if (covered.isEmpty())
        return {};
    QImage part = image.copy(covered);
    part.setOffset(covered.topLeft());
    return part;
}

} // namespace composite
