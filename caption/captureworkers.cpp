/*
 * Lists each started thread until either reap or the destructor waits for it and deletes it.
 */
#include "caption/captureworkers.h"

#include <QThread>

namespace caption {

CaptureWorkers::CaptureWorkers(QObject *parent)
    : QObject(parent)
{
}

CaptureWorkers::~CaptureWorkers()
{
    for (QThread *thread : std::as_const(m_threads)) {
        thread->wait();
        delete thread;
    }
}

void CaptureWorkers::start(std::function<void()> work)
{
    QThread *thread = QThread::create(std::move(work));
    m_threads << thread;
    // With this as context, reap is queued to this object's thread.
    connect(thread, &QThread::finished, this, [this, thread] { reap(thread); });
    thread->start();
}

void CaptureWorkers::reap(QThread *thread)
{
    if (m_threads.removeOne(thread)) {
        // finished is emitted before the thread has fully ended.
        thread->wait();
        delete thread;
    }
}

} // namespace caption
