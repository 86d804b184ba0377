/*
 * Lays a frame over the white edge built from its shape; a null frame or a width below 1 only
 * changes format.
 */
#include "sticker/whiteedge.h"

#include "balloon/shapeedge.h"

#include <QPainter>

namespace sticker {

QImage withWhiteEdge(const QImage &frame, int width)
{
    if (frame.isNull() || width <= 0)
        return frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage edged = balloon::edgeAround(frame, width, Qt::white);
    QPainter(&edged).drawImage(0, 0, frame);
    return edged;
}

} // namespace sticker
