#pragma once

#include "caption/balloonshape.h"
#include "support/colours.h"

#include <QPoint>

// Points of a caption balloon and of the picture under it, for checking composites.

// A point well inside the pointer, near its base, relative to the tip.
inline QPoint insidePointer(caption::TailPlacement placement)
{
    const int depth = caption::BalloonShape::TailLength - 3;
    const int spread = depth * caption::BalloonShape::TailWidth / caption::BalloonShape::TailLength;
    const int along = placement.end() == caption::TailPlacement::LeftOrTop ? spread / 2
        : placement.end() == caption::TailPlacement::RightOrBottom         ? -spread / 2
                                                                           : 0;
    const QPoint in = placement.inward();
    return in * depth + QPoint(in.y(), in.x()) * along * (in.x() + in.y());
}

// Where to press on the picture so that the whole balloon of the welcome text lies on it: the
// body reaches from the tip inward, and along the edge away from the pointer's end.
inline QPoint pressPoint(caption::TailPlacement placement)
{
    const QPoint centre(168, 100);
    const caption::TailPlacement::End end = placement.end();
    if (placement.onHorizontalEdge())
        return centre - placement.inward() * 60
            + QPoint(end == caption::TailPlacement::LeftOrTop    ? -110
                         : end == caption::TailPlacement::Middle ? 0
                                                                 : 110,
                     0);
    return centre - placement.inward() * 122
        + QPoint(0, end == caption::TailPlacement::RightOrBottom ? 50 : 0);
}
