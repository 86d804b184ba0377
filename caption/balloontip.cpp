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
    m_text = text;
    m_shownPlacement = m_placement;
    m_closeOnClick = closeOnClick;
    m_document.setHtml(captionHtml(text));
    m_document.setTextWidth(MaxTextWidth);
    m_document.setTextWidth(std::ceil(m_document.idealWidth()));

    const BalloonShape outline = shape();
    m_tipPosition = screenPoint;
    // A compositing manager can keep showing a window at the size it had when last mapped if
    // it was resized while hidden; a hidden balloon comes back as a new window instead.
    if (!isVisible() && testAttribute(Qt::WA_WState_Created))
        destroy();
    setFixedSize(outline.size());
    setMask(outline.region());
    move(screenPoint - outline.tip());
    show();
    raise();
    update();
}

void BalloonTip::paintEvent(QPaintEvent *)
{
    const BalloonShape outline = shape();
    const QRegion rim = outline.region();
    const QRegion inner = shrunk(rim);
    const QRegion fill = shrunk(inner);

    QPainter painter(this);
    painter.setClipRegion(rim);
    painter.fillRect(rect(), outerRimColor());
    painter.setClipRegion(inner);
    painter.fillRect(rect(), innerRimColor());
    painter.setClipRegion(fill);
    painter.fillRect(rect(), fillColor());

    const QRect body = outline.bodyRect();
    painter.setPen(glossColor());
    const int radius = BalloonShape::CornerRadius;
    painter.drawLine(body.left() + radius, body.top() + 3, body.right() - radius, body.top() + 3);

    painter.translate(body.topLeft() + QPoint(Padding, Padding));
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
