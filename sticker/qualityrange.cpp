#include "sticker/qualityrange.h"

#include <algorithm>
#include <cmath>

namespace sticker {

QualityRange::QualityRange(int floor, qint64 limit)
    : m_floor(floor)
    , m_limit(limit)
{
}

int QualityRange::next(const SizeModel &model, double pixels) const
{
    if (m_fits >= 100 || (m_fits < 0 && m_fails <= m_floor))
        return -1;
    if (m_fits >= 0 && (m_fails - m_fits <= Step || m_limit <= 0))
        return -1;
    const bool near = m_fits >= 0 && m_fitBytes >= CloseEnough * m_limit;
    if (near) {
        // Near the limit, a step up is worth an encode only where it is foretold to fit.
        const std::optional<double> stepUp = model.bytesAt(m_fits + Step, pixels);
        if (!stepUp || *stepUp > m_limit)
            return -1;
    }
    const int low = m_fits >= 0 ? m_fits + 1 : m_floor;
    const int high = std::min(m_fails - 1, 100);
    if (m_limit <= 0 || model.isEmpty())
        return high;
    if (m_first >= low && m_first <= high)
        return m_first;
    const std::optional<double> foretold = model.qualityFor(Aim * m_limit, pixels);
    // A fit less than a step under the size aimed at is as good as the search gets.
    if (m_fits >= 0 && foretold && *foretold < m_fits + Step)
        return -1;
    int quality = foretold ? int(std::lround(*foretold)) : (low + high) / 2;
    if (near) {
        // The step foretold to fit, or more where the aim is further up: not a quarter of a
        // wide range, which overshoots where the file grows fast.
        quality = std::max(quality, m_fits + Step);
    } else if (m_fits >= 0 && m_fails <= 100) {
        // Each encode narrows the range by a quarter at least.
        const int margin = std::max(1, (m_fails - m_fits) / 4);
        quality = std::clamp(quality, m_fits + margin, m_fails - margin);
    } else if (m_fails <= 100) {
        // Away from a quality over the limit, unless that is the best in a mode of its own,
        // which tells nothing of the one below it.
        quality = std::min(quality, m_fails == 100 && model.bestApart() ? 99 : m_fails - Step);
    } else if (m_fits >= 0) {
        quality = std::max(quality, m_fits + Step);
    }
    return std::clamp(quality, low, high);
}

void QualityRange::tried(int quality, qint64 bytes)
{
    m_first = -1;
    if (bytes >= 0 && quality > m_fits) {
        m_fits = quality;
        m_fitBytes = bytes;
    } else if (bytes < 0) {
        m_fails = std::min(m_fails, quality);
    }
}

} // namespace sticker
