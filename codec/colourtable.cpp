#include "codec/colourtable.h"

#include <algorithm>
#include <bit>

namespace codec {

ColourTable::ColourTable(int most)
    : m_most(most)
{
    // At most half full, so that probes stay short.
    const size_t slots = std::bit_ceil(size_t(std::max(most, 16)) * 2);
    m_keys.assign(slots, 0);
    m_values.assign(slots, 0);
    m_mask = slots - 1;
}

} // namespace codec
