#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace platform {

// Runs each job on a new thread of its own, named after the pool (as ps and debuggers show it).
// Threads that have finished are joined from the event loop; the destructor joins those still
// running, so no thread outlives what it uses. The program's work off the GUI thread runs here,
// and hands its results back by queued calls; the only other threads are the GIF encoder's
// writers, which live within one encode.
// Jobs that may wait on the kernel for good (a read from a hung network share) can be abandoned
// instead once a grace period has passed: such a thread is left to end by itself, and what it
// hands back is dropped.
class WorkerThreads : public QObject
{
    Q_OBJECT
public:
    // name: at most 15 bytes, as the system keeps it.
    explicit WorkerThreads(const char *name, QObject *parent = nullptr);
    ~WorkerThreads() override;

    // The destructor waits this long for running jobs, then abandons those still running.
    // A job that may be abandoned must own all it uses.
    void abandonStuckAfter(int ms) { m_abandonAfterMs = ms; }

    void start(std::function<void()> work);
    // The work returns what to run next on this object's thread (if anything), unless this
    // object has gone by then.
    void startReturning(std::function<std::function<void()>()> work);
    int count() const { return int(m_threads.size()); }

private:
    struct Shared;
    void reap(quint64 id, const std::function<void()> &then);

    // Joinable threads: once joined, a thread has ended for good, not merely finished its job.
    std::map<quint64, std::thread> m_threads;
    const char *m_name;
    quint64 m_nextId = 0;
    int m_abandonAfterMs = -1;
    std::shared_ptr<Shared> m_shared;
};

} // namespace platform
