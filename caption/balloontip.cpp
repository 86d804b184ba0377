#include "caption/balloontip.h"

#include "caption/captionstyle.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>
#include <cmath>

namespace caption {

namespace {

// The region less its one-pixel rim.
QRegion shrunk(const QRegion &r)
{
    return r & r.translated(1, 0) & r.translated(-1, 0) & r.translated(0, 1) & r.translated(0, -1);
}

} // namespace

BalloonTip::BalloonTip(QWidget *parent)
    : QWidget(parent,
              Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                  | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_document.setDefaultStyleSheet(balloonStyleSheet());
    m_document.setDocumentMargin(0);
    QTextOption option = m_document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document.setDefaultTextOption(option);
}

BalloonShape BalloonTip::shape() const
{
    return BalloonShape(bodySize(), m_shownPlacement);
}

QSize BalloonTip::bodySize() const
{
    const QSizeF text = m_document.size();
    return QSize(int(std::ceil(text.width())), int(std::ceil(text.height())))
        + QSize(2 * Padding, 2 * Padding);
}

TailPlacement BalloonTip::placementWithin(QPoint screenPoint, const QRect &area) const
{
    const auto otherEnd = [](TailPlacement p) {
        const TailPlacement::End end = p.end() == TailPlacement::LeftOrTop
            ? TailPlacement::RightOrBottom
            : p.end() == TailPlacement::RightOrBottom ? TailPlacement::LeftOrTop
                                                      : p.end();
        return TailPlacement(p.edge(), end);
    };
    const auto otherEdge = [](TailPlacement p) {
        constexpr TailPlacement::Edge opposite[] = { TailPlacement::Bottom, TailPlacement::Right,
                                                     TailPlacement::Left, TailPlacement::Top };
        return TailPlacement(opposite[p.edge()], p.end());
    };
    const TailPlacement candidates[] = { m_placement, otherEnd(m_placement), otherEdge(m_placement),
                                         otherEdge(otherEnd(m_placement)) };
    const auto pixels = [](const QRegion &region) {
        qint64 count = 0;
        for (const QRect &rect : region)
            count += qint64(rect.width()) * rect.height();
        return count;
    };
    TailPlacement best = m_placement;
    qint64 bestInside = -1;
    for (const TailPlacement candidate : candidates) {
        const BalloonShape outline(bodySize(), candidate);
        const QRegion shown = outline.region().translated(screenPoint - outline.tip());
        const qint64 inside = pixels(shown & area);
        if (inside == pixels(shown))
            return candidate;
        if (inside > bestInside) {
            best = candidate;
            bestInside = inside;
        }
    }
    return best;
}

void BalloonTip::popUp(QPoint screenPoint, const QString &text, bool closeOnClick,
                       const QRect &keepInside)
{
    m_closeOnClick = closeOnClick;
    m_tipPosition = screenPoint;
    const bool newText = text != m_text || m_document.isEmpty();
    if (newText) {
        m_text = text;
        m_document.setHtml(captionHtml(text));
        m_document.setTextWidth(MaxTextWidth);
        m_document.setTextWidth(std::ceil(m_document.idealWidth()));
    }
    const TailPlacement placement
        = keepInside.isEmpty() ? m_placement : placementWithin(screenPoint, keepInside);
    // The same text in the same placement keeps its layout, outline and drawing.
    if (newText || placement != m_shownPlacement || m_rim.isEmpty()) {
        m_shownPlacement = placement;
        const BalloonShape outline = shape();
        // A compositing manager can keep showing a window at the size (or shape) it had when
        // last mapped if it changed while hidden; a hidden balloon that changes comes back as
        // a new window instead.
        if (outline.region() != m_rim && !isVisible() && testAttribute(Qt::WA_WState_Created))
            destroy();
        m_rim = outline.region();
        m_innerRim = shrunk(m_rim);
        m_fill = shrunk(m_innerRim);
        m_body = outline.bodyRect();
        m_tip = outline.tip();
        m_drawn = QPixmap();
        setFixedSize(outline.size());
        setMask(m_rim);
    }
    move(screenPoint - m_tip);
    show();
    raise();
    update();
}

void BalloonTip::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    if (m_drawn.isNull() || m_drawn.devicePixelRatio() != ratio) {
        m_drawn = QPixmap((QSizeF(size()) * ratio).toSize());
        m_drawn.setDevicePixelRatio(ratio);
        m_drawn.fill(outerRimColor());
        QPainter painter(&m_drawn);
        draw(painter);
    }
    QPainter(this).drawPixmap(0, 0, m_drawn);
}

void BalloonTip::draw(QPainter &painter) const
{
    painter.setClipRegion(m_rim);
    painter.fillRect(rect(), outerRimColor());
    painter.setClipRegion(m_innerRim);
    painter.fillRect(rect(), innerRimColor());
    painter.setClipRegion(m_fill);
    painter.fillRect(rect(), fillColor());

    painter.setPen(glossColor());
    const int radius = BalloonShape::CornerRadius;
    painter.drawLine(m_body.left() + radius, m_body.top() + 3, m_body.right() - radius,
                     m_body.top() + 3);

    painter.translate(m_body.topLeft() + QPoint(Padding, Padding));
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    m_document.documentLayout()->draw(&painter, context);
}

void BalloonTip::mousePressEvent(QMouseEvent *event)
{
    if (m_closeOnClick)
        hide();
    event->accept();
}

} // namespace caption
