#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

namespace balloon {

// A caption as the user made it: what it says, the placement its balloon took and its tip, in
// the picture box's pixels, and the box's size then (the picture shows fitted in it).
struct Caption
{
    QString text;
    int placement = 0;
    QPoint tip;
    QSize box;
};

} // namespace balloon
