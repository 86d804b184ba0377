#pragma once

#include <QImage>

namespace sticker {

// A transparent sticker's frame with a white edge of that width around its shape (every pixel
// at least half opaque), drawn under the frame; clear elsewhere as before. The edge's outer
// border is smoothed over one pixel. Premultiplied ARGB in and out; any thread.
QImage withWhiteEdge(const QImage &frame, int width);

} // namespace sticker
