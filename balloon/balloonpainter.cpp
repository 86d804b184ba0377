/*
 * Turns a caption into a painted balloon: setText lays out its HTML, setPlacement measures that
 * layout and cuts three nested regions from the outline, and draw fills them one over another and
 * paints the text on top. The regions stay as they are until the next setPlacement, so it has to
 * follow every setText that returns true; until then outline and tip belong to the earlier text.
 */
#include "balloon/balloonpainter.h"

#include "balloon/captionstyle.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextOption>
#include <cmath>

namespace balloon {

namespace {

// The region less its one-pixel rim.
QRegion shrunk(const QRegion &r)
{
    // A pixel stays only if its left, right, upper and lower neighbours are in the region too.
    return r & r.translated(1, 0) & r.translated(-1, 0) & r.translated(0, 1) & r.translated(0, -1);
}

} // namespace

BalloonPainter::BalloonPainter()
{
    m_document.setDefaultStyleSheet(balloonStyleSheet());
    m_document.setDocumentMargin(0);
    QTextOption option = m_document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document.setDefaultTextOption(option);
}

bool BalloonPainter::setText(const QString &text)
{
    // A document without text does not count as laid out, so an empty caption is laid out again on
    // each call and reported as new.
    if (text == m_text && !m_document.isEmpty())
        return false;
    m_text = text;
    m_document.setHtml(captionHtml(text));
    m_document.setTextWidth(MaxTextWidth);
    // The first width only limits wrapping; this one narrows the balloon to its widest line,
    // rounded up so that a lost fraction cannot wrap it again.
    m_document.setTextWidth(std::ceil(m_document.idealWidth()));
    return true;
}

QSize BalloonPainter::bodySize() const
{
    const QSizeF text = m_document.size();
    return QSize(int(std::ceil(text.width())), int(std::ceil(text.height())))
        + QSize(2 * Padding, 2 * Padding);
}

void BalloonPainter::setPlacement(TailPlacement placement)
{
    const BalloonShape shape(bodySize(), placement);
    m_rim = shape.region();
    m_innerRim = shrunk(m_rim);
    m_fill = shrunk(m_innerRim);
    m_body = shape.bodyRect();
    m_tip = shape.tip();
}

void BalloonPainter::draw(QPainter &painter) const
{
    painter.save();
    // Each region lies within the one before: clipping to each in turn keeps any clip the
    // painter came with.
    const QRect all = m_rim.boundingRect();
    painter.setClipRegion(m_rim, Qt::IntersectClip);
    painter.fillRect(all, outerRimColor());
    painter.setClipRegion(m_innerRim, Qt::IntersectClip);
    painter.fillRect(all, innerRimColor());
    painter.setClipRegion(m_fill, Qt::IntersectClip);
    painter.fillRect(all, fillColor());

    painter.setPen(glossColor());
    const int radius = BalloonShape::CornerRadius;
    painter.drawLine(m_body.left() + radius, m_body.top() + 3, m_body.right() - radius,
                     m_body.top() + 3);

    painter.translate(m_body.topLeft() + QPoint(Padding, Padding));
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    m_document.documentLayout()->draw(&painter, context);
    painter.restore();
}

} // namespace balloon
