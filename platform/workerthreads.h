#pragma once

#include <QList>
#include <QObject>
#include <functional>

class QThread;

namespace platform {

// Runs each job on a new thread of its own. Threads that have finished are reaped from the
// event loop; the destructor waits for those still running, so no thread outlives what it uses.
class WorkerThreads : public QObject
{
    Q_OBJECT
public:
    explicit WorkerThreads(QObject *parent = nullptr);
    ~WorkerThreads() override;

    void start(std::function<void()> work);
    int count() const { return int(m_threads.size()); }

private:
    void reap(QThread *thread);

    QList<QThread *> m_threads;
};

} // namespace platform
