/*
 * Draws one finished sticker frame per call. The constructor settles once which captions show and
 * where the picture lay in their box; paint then takes the canvas and picture rectangles from the
 * target, draws the picture, the captions over it and last the white edge, and changes no member.
 */
#include "sticker/stickerpainter.h"

#include "composite/framelayout.h"
#include "sticker/whiteedge.h"

#include <QPainter>

namespace sticker {

namespace {

// Captions with something to show, made on a box of one size: the first one's.
QList<balloon::Caption> shownCaptions(const QList<balloon::Caption> &captions)
{
    // The first caption's box decides even if its own text is blank; captions made on another box
    // are dropped, as one mapping serves them all.
    QList<balloon::Caption> shown;
    for (const balloon::Caption &caption : captions)
        if (!caption.text.isEmpty() && !caption.box.isEmpty() && caption.box == captions[0].box)
            shown << caption;
    return shown;
}

} // namespace

StickerPainter::StickerPainter(const Target &target, QSize picture,
                               const QList<balloon::Caption> &captions)
    : m_target(target)
    , m_picture(picture)
{
    const QList<balloon::Caption> shown = shownCaptions(captions);
    if (!shown.isEmpty())
        m_captions = balloon::CaptionLayer(
            shown, composite::FrameLayout::fittedRect(QSizeF(picture), shown[0].box));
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
    const QRect shown = m_captions.shown();
    if (!m_captions.isEmpty() && !shown.isEmpty()) {
        // Box pixels to the sticker's: each caption keeps its place and size on the picture.
        painter.setClipRect(picture);
        // The steps apply to a point from the last to the first. With the picture shown 400 wide
        // from x 0 and painted 512 wide from x 0, a box x of 100 lands at 128. The clip comes
        // before them because it is in canvas pixels.
        painter.translate(picture.topLeft());
        painter.scale(double(picture.width()) / shown.width(),
                      double(picture.height()) / shown.height());
        painter.translate(-shown.topLeft());
        m_captions.draw(painter);
    }
    // Ended by hand, as the canvas may be replaced below while the painter would still be open on
    // it.
    painter.end();
    if (m_target.whiteEdge)
        canvas = withWhiteEdge(canvas, Target::whiteEdgeWidth(canvas.size()));
    return canvas.convertToFormat(QImage::Format_RGBA8888);
}

} // namespace sticker
