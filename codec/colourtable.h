#pragma once

#include <QRgb>
#include <vector>

namespace codec {

// Opaque colours and a number for each, for up to a given count of colours: open addressing in
// one array, as counting and mapping a frame's pixels looks a colour up at every change of
// colour along a row, where a QHash costs more than the work around it.
class ColourTable
{
public:
    explicit ColourTable(int most);

    int size() const { return m_size; }
    // The colour's number, or nullptr.
    const int *find(QRgb colour) const
    {
        const size_t slot = slotOf(colour | 0xff000000u);
        return m_keys[slot] ? &m_values[slot] : nullptr;
    }
    // The colour's number, added as value if the colour is not there yet; nullptr once the
    // table holds as many colours as it was made for.
    int *findOrAdd(QRgb colour, int value)
    {
        const QRgb key = colour | 0xff000000u;
        const size_t slot = slotOf(key);
        if (!m_keys[slot]) {
            if (m_size == m_most)
                return nullptr;
            m_keys[slot] = key;
            m_values[slot] = value;
            ++m_size;
        }
        return &m_values[slot];
    }

private:
    size_t slotOf(QRgb key) const
    {
        size_t slot = (key * 0x9e3779b1u) >> 8 & m_mask;
        while (m_keys[slot] && m_keys[slot] != key)
            slot = (slot + 1) & m_mask;
        return slot;
    }

    std::vector<QRgb> m_keys; // 0 for an empty slot: every key is opaque
    std::vector<int> m_values;
    size_t m_mask;
    int m_most;
    int m_size = 0;
};

} // namespace codec
