#pragma once

#include "balloon/caption.h"

#include <QRect>
#include <QTextLayout>

class QPainter;

namespace balloon {

// A caption's text set across a picture as stickers have it: in a bold face, centred, wrapped to
// the picture's width and as large as fits in a third of its height (never smaller than the
// balloon's text), with an edge of the other colour drawn outside the letters. Laid out in the
// picture box's pixels; a scaled painter draws it sharp at any size. Any thread, one at a time.
class TextCaption
{
public:
    // The balloon's 9 points at 96 dots per inch.
    static constexpr int MinPixelSize = 12;

    // shown: where the picture shows in the box.
    TextCaption(const QString &text, const QRect &shown);

    int pixelSize() const { return m_pixelSize; }
    qreal edgeWidth() const { return m_edge; }
    // Where the lines and their edge lie with their middle at that height, kept on the picture.
    QRectF rectAt(int middle) const;
    void draw(QPainter &painter, int middle, TextEdge edge) const;

private:
    void layOut(int pixelSize);

    QString m_text;
    QRect m_shown;
    int m_pixelSize = MinPixelSize;
    qreal m_edge = 2;
    QTextLayout m_layout;
    QSizeF m_size; // the lines' bounds, the edge included
};

} // namespace balloon
