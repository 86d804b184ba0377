/*
 * Counts shared bytes down and up without a lock: a take that loses a race checks again against
 * the fresh remainder.
 */
#include "sticker/framebudget.h"

namespace sticker {

FrameBudget::FrameBudget(qint64 bytes)
    : m_bytes(bytes)
    , m_left(bytes)
{
}

bool FrameBudget::take(qint64 bytes)
{
    qint64 left = m_left.load();
    do {
        if (left < bytes)
            return false;
    } while (!m_left.compare_exchange_weak(left, left - bytes));
    return true;
}

void FrameBudget::giveBack(qint64 bytes)
{
    m_left += bytes;
}

} // namespace sticker
