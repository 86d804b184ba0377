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

void BalloonTip::popUp(QPoint screenPoint, const QString &text, bool closeOnClick)
{
    m_closeOnClick = closeOnClick;
    m_tipPosition = screenPoint;
    // The same text in the same placement keeps its layout, outline and drawing.
    if (text != m_text || m_placement != m_shownPlacement || m_document.isEmpty()) {
        m_text = text;
        m_shownPlacement = m_placement;
        m_document.setHtml(captionHtml(text));
        m_document.setTextWidth(MaxTextWidth);
        m_document.setTextWidth(std::ceil(m_document.idealWidth()));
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
