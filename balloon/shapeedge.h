#pragma once

#include <QColor>
#include <QImage>

namespace balloon {

// An edge of that width, in pixels, around the shape of an image (every pixel at least half
// opaque), in the colour given: the edge alone, as premultiplied ARGB of the image's size, clear
// elsewhere; it also covers the shape, which is drawn over it. Its outer border is smoothed over
// one pixel. Distances are chamfered, within 8 % of the true ones. Any thread.
QImage edgeAround(const QImage &shape, qreal width, const QColor &colour);

} // namespace balloon
