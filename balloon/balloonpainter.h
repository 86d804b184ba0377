#pragma once

#include "balloon/balloonshape.h"

#include <QColor>
#include <QRegion>
#include <QTextDocument>

class QPainter;

namespace balloon {

// Lays out a caption and draws its balloon, without a window: the pop-up balloon paints
// with it on screen, and a sticker paints with it at the sticker's own scale (the text then
// drawn at that resolution, laid out as the screen showed it). Any thread, one at a time.
class BalloonPainter
{
public:
    static constexpr int MaxTextWidth = 240;
    static constexpr int Padding = 8;

    // The four colours of the balloon: fill, gloss, inner rim and outer rim.
    static QColor fillColor() { return QColor(255, 255, 225); }
    static QColor glossColor() { return QColor(255, 255, 255); }
    static QColor innerRimColor() { return QColor(255, 192, 192); }
    static QColor outerRimColor() { return QColor(192, 192, 255); }

    BalloonPainter();

    // Lays the text out as the balloon shows it; false if it was laid out already.
    bool setText(const QString &text);
    QString text() const { return m_text; }
    QSize bodySize() const;
    const QTextDocument &document() const { return m_document; }

    // The outline the balloon takes with its pointer there.
    void setPlacement(TailPlacement placement);
    const QRegion &outline() const { return m_rim; }
    QPoint tip() const { return m_tip; }

    // Draws the balloon with its outline's top left at the painter's origin, in the painter's
    // units: a scaled painter draws a larger balloon with sharp text.
    void draw(QPainter &painter) const;

private:
    QTextDocument m_document;
    QString m_text;
    // The outline's rim, the rim within it and the fill.
    QRegion m_rim, m_innerRim, m_fill;
    QRect m_body;
    QPoint m_tip;
};

} // namespace balloon
