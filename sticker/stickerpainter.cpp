#include "sticker/stickerpainter.h"

#include "composite/framelayout.h"

#include <QPainter>

namespace sticker {

StickerPainter::StickerPainter(const Target &target, QSize picture,
                               const std::optional<balloon::Caption> &caption)
    : m_target(target)
    , m_picture(picture)
    , m_caption(caption)
{
    if (!m_caption || m_caption->text.isEmpty() || m_caption->box.isEmpty()) {
        m_caption.reset();
        return;
    }
    m_shown = composite::FrameLayout::fittedRect(QSizeF(picture), m_caption->box);
    m_balloon.setText(m_caption->text);
    m_balloon.setPlacement(balloon::TailPlacement::fromValue(m_caption->placement));
}

QImage StickerPainter::paint(const QImage &frame, double scale) const
{
    QImage canvas(canvasSize(scale), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const QRect picture = m_target.pictureRectFor(m_picture, scale);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.drawImage(
        picture,
        frame.size() == picture.size()
            ? frame
            : frame.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    if (m_caption && !m_shown.isEmpty()) {
        // Box pixels to the sticker's: the balloon keeps its place and size on the picture.
        painter.setClipRect(picture);
        painter.translate(picture.topLeft());
        painter.scale(double(picture.width()) / m_shown.width(),
                      double(picture.height()) / m_shown.height());
        painter.translate(m_caption->tip - m_shown.topLeft() - m_balloon.tip());
        m_balloon.draw(painter);
    }
    painter.end();
    return canvas.convertToFormat(QImage::Format_RGBA8888);
}

} // namespace sticker
