#include "sticker/whiteedge.h"

#include <QPainter>
#include <algorithm>
#include <vector>

namespace sticker {

namespace {

// Chamfer steps: 3 along a side, 4 along a diagonal, within 8 % of the true distance.
constexpr int Side = 3;
constexpr int Diagonal = 4;

} // namespace

QImage withWhiteEdge(const QImage &frame, int width)
{
    const QImage source = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = source.width();
    const int h = source.height();
    if (w == 0 || h == 0 || width <= 0)
        return source;
    // Distance to the shape in chamfer steps, from two passes over the frame.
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
    QImage edged(source.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(edged.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Full within the width, fading to clear over the next pixel.
            const int inside = Side * width + Side - at(x, y);
            const int alpha = std::clamp(inside * 255 / Side, 0, 255);
            line[x] = qRgba(alpha, alpha, alpha, alpha);
        }
    }
    QPainter(&edged).drawImage(0, 0, source);
    return edged;
}

} // namespace sticker
