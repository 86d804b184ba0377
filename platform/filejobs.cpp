#include "platform/filejobs.h"

#include "platform/fileio.h"
#include "platform/workerthreads.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {

FileJobs::FileJobs(QObject *parent)
    : QObject(parent)
    , m_workers(new WorkerThreads(this))
{
}

FileJobs::~FileJobs()
{
    delete m_workers;
    if (m_running > 0)
        QGuiApplication::restoreOverrideCursor();
}

void FileJobs::read(const QString &path, qint64 maxBytes, Done done)
{
    run(
        [path, maxBytes] {
            Result result;
            result.ok = readFile(path, maxBytes, &result.bytes, &result.error);
            return result;
        },
        std::move(done));
}

void FileJobs::write(const QString &path, const QByteArray &bytes, Done done)
{
    run(
        [path, bytes] {
            Result result;
            result.ok = writeFile(path, bytes, &result.error);
            return result;
        },
        std::move(done));
}

void FileJobs::run(std::function<Result()> job, Done done)
{
    if (m_running++ == 0)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    m_workers->start([this, job = std::move(job), done = std::move(done)] {
        const Result result = job();
        QMetaObject::invokeMethod(
            this,
            [this, done, result] {
                if (--m_running == 0)
                    QGuiApplication::restoreOverrideCursor();
                done(result);
            },
            Qt::QueuedConnection);
    });
}

} // namespace platform
