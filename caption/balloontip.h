#pragma once

#include "balloon/balloonpainter.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace caption {

using balloon::BalloonPainter;
using balloon::BalloonShape;
using balloon::TailPlacement;

// A speech balloon that pops up over other windows with its pointer's tip on a screen point.
class BalloonTip : public QWidget
{
    Q_OBJECT
public:
    static constexpr TailPlacement DefaultPlacement = balloon::DefaultPlacement;
    static constexpr int MaxTextWidth = BalloonPainter::MaxTextWidth;

    static QColor fillColor() { return BalloonPainter::fillColor(); }
    static QColor outerRimColor() { return BalloonPainter::outerRimColor(); }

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

    QString text() const { return m_painter.text(); }
    // The placement the balloon took at its last pop-up.
    TailPlacement shownPlacement() const { return m_shownPlacement; }
    QPoint tipPosition() const { return m_tipPosition; }
    // The outline as last popped up; a placement set since shows at the next pop-up.
    BalloonShape shape() const;
    const QTextDocument &document() const { return m_painter.document(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    BalloonPainter m_painter;
    QPoint m_tipPosition;
    TailPlacement m_placement = DefaultPlacement;
    TailPlacement m_shownPlacement = DefaultPlacement;
    bool m_closeOnClick = true;
    QPixmap m_drawn; // the balloon as last drawn, shown again while it does not change
};

} // namespace caption
