#pragma once

#include "sticker/sizemodel.h"

#include <QtGlobal>

namespace sticker {

// The search for the best quality under a limit at one size and frame rate: each encode tried
// narrows the range between the best quality known to fit and the worst known not to, and the
// next quality is the one the size model foretells just under the limit, kept inside the range
// and away from its ends, so that few encodes close in on it.
class QualityRange
{
public:
    static constexpr int Step = 6; // closer than this the search does not go
    // Closer than this to the limit, a better quality is tried only where a step up is
    // foretold to fit.
    static constexpr double CloseEnough = 0.9;
    static constexpr double Aim = 0.95; // of the limit

    QualityRange(int floor, qint64 limit);

    // The next quality to encode, or -1 when the search at this setting is done.
    int next(const SizeModel &model, double pixels) const;
    // quality made a file of bytes under the limit, or did not (-1).
    void tried(int quality, qint64 bytes);
    // The next encode is at this quality, whatever the model foretells.
    void tryFirst(int quality) { m_first = quality; }

    int fits() const { return m_fits; } // -1 while none has

private:
    int m_floor;
    qint64 m_limit;
    int m_fits = -1;
    int m_fails = 101;
    qint64 m_fitBytes = 0;
    int m_first = -1;
};

} // namespace sticker
