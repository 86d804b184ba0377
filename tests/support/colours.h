#pragma once

#include <QColor>
#include <QtGlobal>

// Whether two colours are within tolerance of each other in each of red, green and blue. JPEG at
// quality 95 keeps flat colours within a few steps; smooth scaling blends edges.
inline bool near(QColor a, QColor b, int tolerance = 24)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}
