#pragma once

#include <QByteArray>
#include <functional>
#include <mutex>
#include <optional>

namespace caption {

// The latest captured picture with its caption, the one value that outlives an event handler.
// Capture workers store into it from their own threads; the exit hook releases it.
class CompositePicture
{
public:
    using WhileLocked = std::function<void(const QByteArray &stored)>;

    // Releases the previous composite and keeps this capture, then runs whileLocked with it
    // before letting go of the lock, so that what it hands on is in the order of storing.
    // A capture of a lower order than the stored one (taken for an earlier caption), or one
    // stored after the exit hook, is released instead and false is returned.
    bool store(QByteArray capture, int order, const WhileLocked &whileLocked = {});

    // Runs at exit: releases the composite; later captures are released unstored.
    void releaseAtExit();

    std::optional<QByteArray> current() const;
    bool isClosed() const;
    // How many composites and unstored captures have been let go of.
    int releaseCount() const;

private:
    mutable std::mutex m_lock;
    std::optional<QByteArray> m_picture;
    int m_order = 0;
    bool m_closed = false;
    int m_releases = 0;
};

} // namespace caption
