#include "platform/workerthreads.h"

#include <QThread>

namespace platform {

WorkerThreads::WorkerThreads(QObject *parent)
    : QObject(parent)
{
}

WorkerThreads::~WorkerThreads()
{
    for (QThread *thread : std::as_const(m_threads)) {
        thread->wait();
        delete thread;
    }
}

void WorkerThreads::start(std::function<void()> work)
{
    QThread *thread = QThread::create(std::move(work));
    m_threads << thread;
    connect(thread, &QThread::finished, this, [this, thread] { reap(thread); });
    thread->start();
}

void WorkerThreads::reap(QThread *thread)
{
    if (m_threads.removeOne(thread)) {
        thread->wait();
        delete thread;
    }
}

} // namespace platform
