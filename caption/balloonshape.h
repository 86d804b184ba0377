#pragma once

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

namespace caption {

// The outline of a caption balloon: a rounded body and a pointer whose tip marks the pop-up point.
// Tail placement = 3 × edge + end, with the edges top 0, left 1, right 2, bottom 3 and the ends
// 0 (left or top), 1 (middle) and 2 (right or bottom).
class BalloonShape
{
public:
    static constexpr int TailLength = 16;
    static constexpr int TailWidth = 14;
    static constexpr int TailInset = 10;
    static constexpr int CornerRadius = 6;
    static constexpr QSize MinimumBody { 2 * TailInset + TailWidth + 10,
                                         2 * TailInset + TailWidth + 10 };

    enum Edge { Top = 0, Left = 1, Right = 2, Bottom = 3 };

    BalloonShape(QSize body, int placement);

    static bool isValidPlacement(int placement) { return placement >= 0 && placement <= 11; }
    Edge edge() const { return Edge(m_placement / 3); }
    int end() const { return m_placement % 3; }

    QSize size() const;
    QRect bodyRect() const { return m_body; }
    QPoint tip() const { return m_tip; }
    QRegion region() const { return m_region; }

private:
    QRegion tailRegion() const;

    int m_placement;
    QRect m_body;
    QPoint m_tip;
    QRegion m_region;
};

} // namespace caption
