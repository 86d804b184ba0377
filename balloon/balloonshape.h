#pragma once

#include "balloon/tailplacement.h"

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>

namespace balloon {

// The outline of a caption balloon: a rounded body and a pointer whose tip marks the pop-up point.
class BalloonShape
{
public:
    static constexpr int TailLength = 16;
    static constexpr int TailWidth = 14;
    static constexpr int TailInset = 10;
    static constexpr int CornerRadius = 6;
    static constexpr QSize MinimumBody { 2 * TailInset + TailWidth + 10,
                                         2 * TailInset + TailWidth + 10 };

    BalloonShape(QSize body, TailPlacement placement);

    // Of the placement and its mirror images (the other end, the other edge, both), the first
    // whose balloon with its tip there lies within the area, else the one most within it: a
    // balloon turns as a tooltip does at a screen edge.
    static TailPlacement placementWithin(QSize body, TailPlacement preferred, QPoint tip,
                                         const QRect &area);

    QSize size() const;
    QRect bodyRect() const { return m_body; }
    QPoint tip() const { return m_tip; }
    QRegion region() const { return m_region; }

private:
    QRegion tailRegion() const;

    TailPlacement m_placement;
    QRect m_body;
    QPoint m_tip;
    QRegion m_region;
};

} // namespace balloon
