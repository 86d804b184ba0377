#pragma once

#include <atomic>
#include <memory>

namespace document {

// The newest of the requests under way, where a later request makes the result of an earlier
// one stale: begin() stops those before it (their flags turn true, for the workers that watch
// them) and numbers its own, so that a result can be told for the newest or not. GUI thread;
// the flags, any thread.
class Newest
{
public:
    using Flag = std::shared_ptr<std::atomic<bool>>;
    struct Ticket
    {
        int number = 0;
        Flag cancelled;
    };

    Newest();
    // Work still running sees that nobody waits for it.
    ~Newest();
    Newest(const Newest &) = delete;
    Newest &operator=(const Newest &) = delete;

    Ticket begin();
    // Stops the newest too: no result is wanted.
    void cancel();
    bool isNewest(int number) const { return number == m_number; }
    // The newest request's number; numbers only grow.
    int number() const { return m_number; }

private:
    int m_number = 0;
    Flag m_cancelled;
};

} // namespace document
