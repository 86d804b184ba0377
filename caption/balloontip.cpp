#include "caption/balloontip.h"

#include "platform/windowsystem.h"

#include <QMouseEvent>
#include <QPainter>

namespace caption {

BalloonTip::BalloonTip(QWidget *parent)
    : QWidget(parent,
              Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                  | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
}

BalloonShape BalloonTip::shape() const
{
    return BalloonShape(m_painter.bodySize(), m_shownPlacement);
}

void BalloonTip::popUp(QPoint screenPoint, const QString &text, bool closeOnClick,
                       const QRect &keepInside)
{
    m_closeOnClick = closeOnClick;
    m_tipPosition = screenPoint;
    const bool newText = m_painter.setText(text);
    const TailPlacement placement = keepInside.isEmpty()
        ? m_placement
        : BalloonShape::placementWithin(m_painter.bodySize(), m_placement, screenPoint, keepInside);
    // The same text in the same placement keeps its layout, outline and drawing.
    if (newText || placement != m_shownPlacement || m_painter.outline().isEmpty()) {
        m_shownPlacement = placement;
        const BalloonShape outline = shape();
        // A compositing manager can keep showing a window at the size (or shape) it had when
        // last mapped if it changed while hidden; a hidden balloon that changes comes back as
        // a new window instead.
        if (outline.region() != m_painter.outline() && !isVisible()
            && testAttribute(Qt::WA_WState_Created))
            destroy();
        m_painter.setPlacement(placement);
        m_drawn = QPixmap();
        setFixedSize(outline.size());
        setMask(m_painter.outline());
    }
    // The pointer stays over the picture at the tip: a balloon popped up under it would take
    // it from the window, and the toolkit reads the input devices again for each crossing
    // before it draws anything.
    const QPoint tip = m_painter.tip();
    platform::setInputShape(this, m_painter.outline() - QRect(tip - QPoint(2, 2), QSize(5, 5)));
    move(screenPoint - tip);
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
        m_painter.draw(painter);
    }
    QPainter(this).drawPixmap(0, 0, m_drawn);
}

void BalloonTip::mousePressEvent(QMouseEvent *event)
{
    if (m_closeOnClick)
        hide();
    event->accept();
}

} // namespace caption
