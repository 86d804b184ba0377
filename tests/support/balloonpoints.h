#pragma once

#include "balloon/balloonshape.h"
#include "support/colours.h"

#include <QPoint>

// Points of a caption balloon and of the picture under it, for checking composites.

// A point well inside the pointer, near its base, relative to the tip.
inline QPoint insidePointer(balloon::TailPlacement placement)
{
    const int depth = balloon::BalloonShape::TailLength - 3;
    const int spread = depth * balloon::BalloonShape::TailWidth / balloon::BalloonShape::TailLength;
    const int along = placement.end() == balloon::TailPlacement::LeftOrTop ? spread / 2
        : placement.end() == balloon::TailPlacement::RightOrBottom         ? -spread / 2
                                                                           : 0;
    const QPoint in = placement.inward();
    return in * depth + QPoint(in.y(), in.x()) * along * (in.x() + in.y());
}

// Where to press on the picture so that the whole balloon of the welcome text lies on it: the
// body reaches from the tip inward, and along the edge away from the pointer's end.
inline QPoint pressPoint(balloon::TailPlacement placement)
{
    const QPoint centre(168, 100);
    const balloon::TailPlacement::End end = placement.end();
    if (placement.onHorizontalEdge())
        return centre - placement.inward() * 60
            + QPoint(end == balloon::TailPlacement::LeftOrTop    ? -110
                         : end == balloon::TailPlacement::Middle ? 0
                                                                 : 110,
                     0);
    return centre - placement.inward() * 122
        + QPoint(0, end == balloon::TailPlacement::RightOrBottom ? 50 : 0);
}
