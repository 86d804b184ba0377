#pragma once

#include <QtGlobal>
#include <atomic>

namespace sticker {

// The bytes of painted frames that searches running at the same time hold between them, so
// that however many run at once, they hold no more than it between them; any thread.
class FrameBudget
{
public:
    explicit FrameBudget(qint64 bytes);

    // False, taking nothing, where the bytes are not left.
    bool take(qint64 bytes);
    void giveBack(qint64 bytes);

    qint64 bytes() const { return m_bytes; }

private:
    const qint64 m_bytes;
    std::atomic<qint64> m_left;
};

} // namespace sticker
