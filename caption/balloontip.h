#pragma once

#include "caption/balloonshape.h"

#include <QColor>
#include <QPixmap>
#include <QTextDocument>
#include <QWidget>

namespace caption {

// A speech balloon that pops up over other windows with its pointer's tip on a screen point.
class BalloonTip : public QWidget
{
    Q_OBJECT
public:
    static constexpr TailPlacement DefaultPlacement { TailPlacement::Bottom,
                                                      TailPlacement::RightOrBottom };
    static constexpr int MaxTextWidth = 240;
    static constexpr int Padding = 8;

    // The four colours of the balloon: fill, gloss, inner rim and outer rim.
    static QColor fillColor() { return QColor(255, 255, 225); }
    static QColor glossColor() { return QColor(255, 255, 255); }
    static QColor innerRimColor() { return QColor(255, 192, 192); }
    static QColor outerRimColor() { return QColor(192, 192, 255); }

    explicit BalloonTip(QWidget *parent = nullptr);

    void setTailPlacement(TailPlacement placement) { m_placement = placement; }
    TailPlacement tailPlacement() const { return m_placement; }

    // Shows the balloon with its pointer's tip at screenPoint until it is hidden. With
    // closeOnClick a click on it hides it. Given an area (in screen pixels), a balloon that the
    // placement would carry partly outside it turns as a tooltip does at a screen edge: it takes
    // the mirrored placement (other end, other edge, or both) that keeps it whole inside, or
    // else the one that keeps the most of it inside.
    void popUp(QPoint screenPoint, const QString &text, bool closeOnClick = true,
               const QRect &keepInside = {});

    QString text() const { return m_text; }
    // The placement the balloon took at its last pop-up.
    TailPlacement shownPlacement() const { return m_shownPlacement; }
    QPoint tipPosition() const { return m_tipPosition; }
    // The outline as last popped up; a placement set since shows at the next pop-up.
    BalloonShape shape() const;
    const QTextDocument &document() const { return m_document; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QSize bodySize() const;
    TailPlacement placementWithin(QPoint screenPoint, const QRect &area) const;
    void draw(QPainter &painter) const;

    QTextDocument m_document;
    QString m_text;
    QPoint m_tipPosition;
    TailPlacement m_placement = DefaultPlacement;
    TailPlacement m_shownPlacement = DefaultPlacement;
    bool m_closeOnClick = true;
    // The shown outline's rim, the rim within it and the fill, kept for painting.
    QRegion m_rim, m_innerRim, m_fill;
    QRect m_body;
    QPoint m_tip;
    QPixmap m_drawn; // the balloon as last drawn, shown again while it does not change
};

} // namespace caption
