#include "platform/workerthreads.h"

namespace platform {

WorkerThreads::WorkerThreads(QObject *parent)
    : QObject(parent)
{
}

WorkerThreads::~WorkerThreads()
{
    for (auto &[id, thread] : m_threads)
        thread.join();
}

void WorkerThreads::start(std::function<void()> work)
{
    const quint64 id = m_nextId++;
    m_threads.emplace(id, std::thread([this, id, work = std::move(work)] {
                          work();
                          QMetaObject::invokeMethod(
                              this, [this, id] { reap(id); }, Qt::QueuedConnection);
                      }));
}

void WorkerThreads::reap(quint64 id)
{
    const auto found = m_threads.find(id);
    if (found == m_threads.end())
        return;
    found->second.join();
    m_threads.erase(found);
}

} // namespace platform
