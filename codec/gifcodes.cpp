/*
 * Works out LZW code sizes by counting alone, without compressing anything: bitsSaved() walks the
 * growth of the code table from both starting sizes and subtracts the totals.
 */
#include "codec/gifcodes.h"

#include <algorithm>

namespace codec {

int GifCodes::bits(int entries)
{
    int bits = 2;
    while ((1 << bits) < entries)
        ++bits;
    return bits;
}

qint64 GifCodes::bitsSaved(qint64 codes, int from, int to)
{
    const auto bitsOf = [codes](int start) {
        qint64 bits = 0;
        // The clear and end codes follow the colours: for a start of 2, next is 6 and codes are 3
        // bits wide.
        int next = (1 << start) + 2, width = start + 1;
        for (qint64 i = 0; i < codes; ++i) {
            bits += width;
            if (next == 4096) {
                next = (1 << start) + 2;
                width = start + 1;
                bits += 12; // the clear code
            } else if (++next > (1 << width) && width < 12) {
                ++width;
            }
        }
        return bits;
    };
    return bitsOf(std::max(2, from)) - bitsOf(std::max(2, to));
}

} // namespace codec
