/*
 * Runs jobs on threads that the owner tracks by id in m_threads, while a finished job records its
 * id in the shared set and queues reap() to the owner. reap() joins the thread, forgets the id and
 * runs the follow-up on the owner's thread. The shared mutex orders a job's end against the
 * destructor, and the shared_ptr in the thread's closure keeps that state alive after a detach.
 */
#include "platform/workerthreads.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <set>

namespace platform {

// What a thread shares with its owner, and outlives it for an abandoned thread.
struct WorkerThreads::Shared
{
    std::mutex mutex;
    std::condition_variable finished;
    WorkerThreads *owner = nullptr; // null once the owner is going
    std::set<quint64> done; // jobs that have returned
};

WorkerThreads::WorkerThreads(const char *name, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
}

WorkerThreads::~WorkerThreads()
{
    std::unique_lock lock(m_shared->mutex);
    // Jobs test this under the same mutex, so none queues a call to an object being destroyed.
    m_shared->owner = nullptr;
    const auto allDone = [this] {
        return m_shared->done.size() >= m_threads.size();
    };
    if (m_abandonAfterMs >= 0)
        m_shared->finished.wait_for(lock, std::chrono::milliseconds(m_abandonAfterMs), allDone);
    const std::set<quint64> done = m_shared->done;
    // A finishing job needs the mutex to record itself, so joining with it held would deadlock.
    lock.unlock();
    for (auto &[id, thread] : m_threads) {
        if (m_abandonAfterMs < 0 || done.count(id))
            thread.join();
        else
            thread.detach();
    }
}

void WorkerThreads::start(std::function<void()> work)
{
    startReturning([work = std::move(work)] {
        work();
        return std::function<void()>();
    });
}

void WorkerThreads::startReturning(std::function<std::function<void()>()> work)
{
    const quint64 id = m_nextId++;
    m_threads.emplace(
        id, std::thread([shared = m_shared, id, name = m_name, work = std::move(work)] {
            pthread_setname_np(pthread_self(), name);
            const std::function<void()> then = work();
            const std::lock_guard lock(shared->mutex);
            shared->done.insert(id);
            shared->finished.notify_all();
            if (WorkerThreads *owner = shared->owner)
                QMetaObject::invokeMethod(
                    owner, [owner, id, then] { owner->reap(id, then); }, Qt::QueuedConnection);
        }));
}

void WorkerThreads::reap(quint64 id, const std::function<void()> &then)
{
    const auto found = m_threads.find(id);
    if (found == m_threads.end())
        return;
    // Erasing a thread that is still joinable would end the program, so the join comes first.
    found->second.join();
    m_threads.erase(found);
    {
        const std::lock_guard lock(m_shared->mutex);
        // Keeps done a subset of m_threads, so that the destructor can compare their sizes.
        m_shared->done.erase(id);
    }
    if (then)
        then();
}

} // namespace platform
