/*
 * Guards one picture with a mutex: store replaces it unless closed or outranked, and releaseAtExit
 * empties it for good.
 */
#include "caption/compositepicture.h"

namespace caption {

bool CompositePicture::store(QByteArray capture, int order, const WhileLocked &whileLocked)
{
    std::lock_guard guard(m_lock);
    // An equal order still replaces: with 5 stored, 4 is refused, 5 kept.
    if (m_closed || (m_picture && order < m_order)) {
        capture.clear();
        ++m_releases;
        return false;
    }
    if (m_picture) {
        m_picture.reset();
        ++m_releases;
    }
    m_picture = std::move(capture);
    m_order = order;
    // The mutex is not recursive, so the callback must not call this object's methods.
    if (whileLocked)
        whileLocked(*m_picture);
    return true;
}

void CompositePicture::releaseAtExit()
{
    std::lock_guard guard(m_lock);
    if (m_picture) {
        m_picture.reset();
        ++m_releases;
    }
    m_closed = true;
}

std::optional<QByteArray> CompositePicture::current() const
{
    std::lock_guard guard(m_lock);
    return m_picture;
}

bool CompositePicture::isClosed() const
{
    std::lock_guard guard(m_lock);
    return m_closed;
}

int CompositePicture::releaseCount() const
{
    std::lock_guard guard(m_lock);
    return m_releases;
}

} // namespace caption
