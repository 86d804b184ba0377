/*
 * Raises an earlier request's flag whenever a newer one begins.
 */
#include "document/newest.h"

namespace document {

Newest::Newest()
    : m_cancelled(std::make_shared<std::atomic<bool>>(false))
{
}

Newest::~Newest()
{
    *m_cancelled = true;
}

Newest::Ticket Newest::begin()
{
    *m_cancelled = true;
    // A new flag, because lowering the shared one would revive earlier requests.
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    return { ++m_number, m_cancelled };
}

void Newest::cancel()
{
    *m_cancelled = true;
    ++m_number;
}

} // namespace document
