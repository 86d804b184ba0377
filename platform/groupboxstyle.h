#pragma once

#include <QPixmap>
#include <QProxyStyle>

namespace platform {

// The desktop's widget style, a group box's frame drawn as its own style draws it, but from the
// style's picture read by Qt's built-in PNG reader. Loaded as the style loads it, the picture has
// Qt ask every image plugin first whether it reads it, which loads them all (the TIFF, WebP and
// MNG libraries among them) before the window's first frame.
class GroupBoxStyle : public QProxyStyle
{
public:
    GroupBoxStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;

private:
    QPixmap m_frame; // under the Fusion style only: its group box's frame
};

} // namespace platform
