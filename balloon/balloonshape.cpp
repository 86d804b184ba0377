/*
 * Builds a balloon's outline as one pixel region: the constructor places body and tip, then joins
 * the rounded body to a tail grown from the tip. Coordinates start at the top left of the whole
 * outline, tail included, so a tail on the top or left edge pushes the body away from the origin.
 * placementWithin builds such an outline for each placement it tries, moves its tip to the wanted
 * point and compares the pixels that fall within the area.
 */
#include "balloon/balloonshape.h"

#include <algorithm>

namespace balloon {

namespace {

QRegion roundedRect(const QRect &r, int radius)
{
    const int d = 2 * radius;
    QRegion region(r.adjusted(radius, 0, -radius, 0));
    region += r.adjusted(0, radius, 0, -radius);
    region += QRegion(QRect(r.left(), r.top(), d, d), QRegion::Ellipse);
    // QRect::right() is the last column inside, hence the + 1: in a body 44 wide it is 43, and the
    // 12-pixel circle covers columns 32 to 43.
    region += QRegion(QRect(r.right() - d + 1, r.top(), d, d), QRegion::Ellipse);
    region += QRegion(QRect(r.left(), r.bottom() - d + 1, d, d), QRegion::Ellipse);
    region += QRegion(QRect(r.right() - d + 1, r.bottom() - d + 1, d, d), QRegion::Ellipse);
    return region;
}

} // namespace

BalloonShape::BalloonShape(QSize body, TailPlacement placement)
    : m_placement(placement)
{
    // The minimum of 44 pixels leaves room for the tail's root, 10 to 24 from its end, between the
    // rounded corners.
    body = body.expandedTo(MinimumBody);
    const int t = TailLength;
    const int length = placement.onHorizontalEdge() ? body.width() : body.height();
    const int along = placement.end() == TailPlacement::LeftOrTop ? TailInset
        : placement.end() == TailPlacement::RightOrBottom         ? length - 1 - TailInset
                                                                  : length / 2;

    switch (placement.edge()) {
    case TailPlacement::Top:
        m_body = QRect(QPoint(0, t), body);
        m_tip = QPoint(along, 0);
        break;
    case TailPlacement::Bottom:
        m_body = QRect(QPoint(0, 0), body);
        m_tip = QPoint(along, body.height() + t - 1);
        break;
    case TailPlacement::Left:
        m_body = QRect(QPoint(t, 0), body);
        m_tip = QPoint(0, along);
        break;
    case TailPlacement::Right:
        m_body = QRect(QPoint(0, 0), body);
        m_tip = QPoint(body.width() + t - 1, along);
        break;
    }
    m_region = roundedRect(m_body, CornerRadius) + tailRegion();
}

QSize BalloonShape::size() const
{
    return m_body.size()
        + (m_placement.onHorizontalEdge() ? QSize(0, TailLength) : QSize(TailLength, 0));
}

// The pointer, one pixel row at a time from its tip, so the tip pixel is always part of it.
QRegion BalloonShape::tailRegion() const
{
    const bool horizontalEdge = m_placement.onHorizontalEdge();
    const int tipAlong = horizontalEdge ? m_tip.x() : m_tip.y();
    const int tipDepth = horizontalEdge ? m_tip.y() : m_tip.x();
    const QPoint in = m_placement.inward();
    // One of the two coordinates is always 0, so the sum is the signed step: -1 for a tail at the
    // bottom.
    const int inward = in.x() + in.y();
    QRegion tail;
    // The last step, d = 16, lands on the body's outermost row or column, so tail and body join
    // without a gap. There the spread is 16 * 14 / 16 = 14, which makes the root 15 pixels wide;
    // at d = 8 the spread is 7.
    for (int d = 0; d <= TailLength; ++d) {
        const int spread = d * TailWidth / TailLength;
        int from = tipAlong, to = tipAlong;
        if (m_placement.end() == TailPlacement::LeftOrTop)
            to += spread;
        else if (m_placement.end() == TailPlacement::RightOrBottom)
            from -= spread;
        else
            from -= spread / 2, to += spread / 2;
        const int depth = tipDepth + inward * d;
        tail += horizontalEdge ? QRect(from, depth, to - from + 1, 1)
                               : QRect(depth, from, 1, to - from + 1);
    }
    return tail;
}

TailPlacement BalloonShape::placementWithin(QSize body, TailPlacement preferred, QPoint tip,
                                            const QRect &area)
{
    const auto otherEnd = [](TailPlacement p) {
        const TailPlacement::End end = p.end() == TailPlacement::LeftOrTop
            ? TailPlacement::RightOrBottom
            : p.end() == TailPlacement::RightOrBottom ? TailPlacement::LeftOrTop
                                                      : p.end();
        return TailPlacement(p.edge(), end);
    };
    const auto otherEdge = [](TailPlacement p) {
        // Indexed by the edge's number, so it must keep the order of the Edge enum.
        constexpr TailPlacement::Edge opposite[] = { TailPlacement::Bottom, TailPlacement::Right,
                                                     TailPlacement::Left, TailPlacement::Top };
        return TailPlacement(opposite[p.edge()], p.end());
    };
    // A middle end has no mirror image, so two of the four are then repeats.
    const TailPlacement candidates[]
        = { preferred, otherEnd(preferred), otherEdge(preferred), otherEdge(otherEnd(preferred)) };
    const auto pixels = [](const QRegion &region) {
        qint64 count = 0;
        for (const QRect &rect : region)
            count += qint64(rect.width()) * rect.height();
        return count;
    };
    TailPlacement best = preferred;
    qint64 bestInside = -1;
    for (const TailPlacement candidate : candidates) {
        const BalloonShape outline(body, candidate);
        const QRegion shown = outline.region().translated(tip - outline.tip());
        const qint64 inside = pixels(shown & area);
        if (inside == pixels(shown))
            return candidate;
        // Strictly greater, so on a tie the earlier candidate wins, the preferred one first of
        // all.
        if (inside > bestInside) {
            best = candidate;
            bestInside = inside;
        }
    }
    return best;
}

} // namespace balloon
