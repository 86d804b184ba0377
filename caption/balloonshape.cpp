/*
 * Works out where a balloon's rounded body and its tail lie for a body size and tail placement,
 * and joins them into one pixel region. The constructor does the work in order: the placement
 * gives edge and end, these fix the body rectangle and the tip, and the tail is grown from the
 * tip. Coordinates start at 0, 0 with the tail included.
 */
#include "caption/balloonshape.h"

#include <algorithm>

namespace caption {

namespace {

QRegion roundedRect(const QRect &r, int radius)
{
    const int d = 2 * radius;
    QRegion region(r.adjusted(radius, 0, -radius, 0));
    region += r.adjusted(0, radius, 0, -radius);
    region += QRegion(QRect(r.left(), r.top(), d, d), QRegion::Ellipse);
    // QRect::right() is left + width - 1, hence the + 1: with left 0, width 44 and d 12 the circle
    // covers columns 32 to 43.
    region += QRegion(QRect(r.right() - d + 1, r.top(), d, d), QRegion::Ellipse);
    region += QRegion(QRect(r.left(), r.bottom() - d + 1, d, d), QRegion::Ellipse);
    region += QRegion(QRect(r.right() - d + 1, r.bottom() - d + 1, d, d), QRegion::Ellipse);
    return region;
}

} // namespace

BalloonShape::BalloonShape(QSize body, int placement)
    : m_placement(isValidPlacement(placement) ? placement : 11)
{
    body = body.expandedTo(MinimumBody);
    const int t = TailLength;
    const bool horizontalEdge = edge() == Top || edge() == Bottom;
    const int length = horizontalEdge ? body.width() : body.height();
    // For the minimum length of 44 the tip is at 10, 33 or 22; a tail at an end widens towards the
    // middle, clear of the rounded corners.
    const int along = end() == 0 ? TailInset : end() == 2 ? length - 1 - TailInset : length / 2;

    switch (edge()) {
    case Top:
        m_body = QRect(QPoint(0, t), body);
        m_tip = QPoint(along, 0);
        break;
    case Bottom:
        m_body = QRect(QPoint(0, 0), body);
        m_tip = QPoint(along, body.height() + t - 1);
        break;
    case Left:
        m_body = QRect(QPoint(t, 0), body);
        m_tip = QPoint(0, along);
        break;
    case Right:
        m_body = QRect(QPoint(0, 0), body);
        m_tip = QPoint(body.width() + t - 1, along);
        break;
    }
    m_region = roundedRect(m_body, CornerRadius) + tailRegion();
}

QSize BalloonShape::size() const
{
    const bool horizontalEdge = edge() == Top || edge() == Bottom;
    return m_body.size() + (horizontalEdge ? QSize(0, TailLength) : QSize(TailLength, 0));
}

// The pointer, one pixel row at a time from its tip, so the tip pixel is always part of it.
QRegion BalloonShape::tailRegion() const
{
    const bool horizontalEdge = edge() == Top || edge() == Bottom;
    const int tipAlong = horizontalEdge ? m_tip.x() : m_tip.y();
    const int tipDepth = horizontalEdge ? m_tip.y() : m_tip.x();
    const int inward = (edge() == Top || edge() == Left) ? 1 : -1;
    QRegion tail;
    // The last step, d = 16, falls on the body's outermost row or column, so tail and body overlap
    // without a gap.
    for (int d = 0; d <= TailLength; ++d) {
        const int spread = d * TailWidth / TailLength;
        int from = tipAlong, to = tipAlong;
        if (end() == 0)
            to += spread;
        else if (end() == 2)
            from -= spread;
        else
            from -= spread / 2, to += spread / 2;
        const int depth = tipDepth + inward * d;
        tail += horizontalEdge ? QRect(from, depth, to - from + 1, 1)
                               : QRect(depth, from, 1, to - from + 1);
    }
    return tail;
}

} // namespace caption
