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
