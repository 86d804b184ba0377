#pragma once

#include <QList>
#include <QObject>
#include <functional>

class QThread;

namespace caption {

// Runs each capture on a new thread of its own. Threads that have finished are reaped from the
// event loop; the destructor waits for those still running, which take milliseconds, so no
// thread outlives what it uses.
class CaptureWorkers : public QObject
{
    Q_OBJECT
public:
    explicit CaptureWorkers(QObject *parent = nullptr);
    ~CaptureWorkers() override;

    void start(std::function<void()> work);
    int count() const { return int(m_threads.size()); }

private:
    void reap(QThread *thread);

    QList<QThread *> m_threads;
};

} // namespace caption
