/*
 * Grows a coloured edge from an image's alpha channel. Pixels of the shape start at distance 0 and
 * the rest at a value longer than any path across the image; two sweeps then lower each pixel to
 * the cheapest path of side and diagonal steps from the shape. A last loop turns distance into
 * alpha, so the work depends on the image's size and not on the edge's width.
 */
#include "balloon/shapeedge.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace balloon {

namespace {

// Chamfer steps: 3 along a side, 4 along a diagonal.
constexpr int Side = 3;
constexpr int Diagonal = 4;

} // namespace

QImage edgeAround(const QImage &shape, qreal width, const QColor &colour)
{
    const QImage source = shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = source.width();
    const int h = source.height();
    QImage edge(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (w == 0 || h == 0)
        return edge;
    // Distance to the shape in chamfer steps, from two passes over the image.
    const int far = Side * (w + h + 2);
    std::vector<int> distance(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < w; ++x)
            distance[size_t(y) * w + x] = qAlpha(line[x]) >= 128 ? 0 : far;
    }
    const auto at = [&](int x, int y) -> int & {
        return distance[size_t(y) * w + x];
    };
    // Runs rightwards and down, reading neighbours this sweep has already lowered. It carries
    // distances from above and the left; the sweep after it, in reverse order, brings those from
    // below and the right.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int &d = at(x, y);
            if (x > 0)
                d = std::min(d, at(x - 1, y) + Side);
            if (y > 0) {
                d = std::min(d, at(x, y - 1) + Side);
                if (x > 0)
                    d = std::min(d, at(x - 1, y - 1) + Diagonal);
                if (x + 1 < w)
                    d = std::min(d, at(x + 1, y - 1) + Diagonal);
            }
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            int &d = at(x, y);
            if (x + 1 < w)
                d = std::min(d, at(x + 1, y) + Side);
            if (y + 1 < h) {
                d = std::min(d, at(x, y + 1) + Side);
                if (x + 1 < w)
                    d = std::min(d, at(x + 1, y + 1) + Diagonal);
                if (x > 0)
                    d = std::min(d, at(x - 1, y + 1) + Diagonal);
            }
        }
    // Full within the width, fading to clear over the next pixel.
    const int full = int(std::lround(Side * std::max<qreal>(0, width))) + Side;
    // rgb() drops the colour's own alpha, so only the distance decides how opaque the edge is.
    const QRgb opaque = colour.rgb();
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(edge.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // With a width of 2, full is 9: distance 6, two pixels out, gives 255, 7 gives 170, 8
            // gives 85 and 9 gives 0. Inside the shape the result, 765, is clamped to 255.
            const int alpha = std::clamp((full - at(x, y)) * 255 / Side, 0, 255);
            line[x] = qPremultiply(qRgba(qRed(opaque), qGreen(opaque), qBlue(opaque), alpha));
        }
    }
    return edge;
}

} // namespace balloon
