#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <thread>

namespace platform {

// Runs each job on a new thread of its own. Threads that have finished are joined from the
// event loop; the destructor joins those still running, so no thread outlives what it uses.
class WorkerThreads : public QObject
{
    Q_OBJECT
public:
    explicit WorkerThreads(QObject *parent = nullptr);
    ~WorkerThreads() override;

    void start(std::function<void()> work);
    int count() const { return int(m_threads.size()); }

private:
    void reap(quint64 id);

    // Joinable threads: once joined, a thread has ended for good, not merely finished its job.
    std::map<quint64, std::thread> m_threads;
    quint64 m_nextId = 0;
};

} // namespace platform
