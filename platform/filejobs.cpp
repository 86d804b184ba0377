#include "platform/filejobs.h"

#include "platform/fileio.h"
#include "platform/workerthreads.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>

namespace platform {

FileJobs::FileJobs(QObject *parent)
    : QObject(parent)
    , m_workers(new WorkerThreads(this))
{
    // A read from a hung network share never returns: closing the window waits a moment for
    // what runs (a save just made completes), then leaves the rest.
    m_workers->abandonStuckAfter(AbandonAfterMs);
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

void FileJobs::writeInto(const QString &folder, const QString &name, const QByteArray &bytes,
                         Done done)
{
    run(
        [folder, name, bytes] {
            Result result;
            QDir().mkpath(folder);
            result.ok = writeFile(QDir(folder).filePath(name), bytes, &result.error);
            return result;
        },
        std::move(done));
}

void FileJobs::findFreeName(const QString &path, std::function<void(const QString &name)> done)
{
    m_workers->startReturning([path, done = std::move(done)]() -> std::function<void()> {
        return [done, name = freeFileName(path)] {
            done(name);
        };
    });
}

void FileJobs::removeOld(const QString &folder, const QString &pattern, qint64 maxAgeSecs)
{
    // Not a job the user waits for: no busy pointer.
    m_workers->start(
        [folder, pattern, maxAgeSecs] { removeOldFiles(folder, pattern, maxAgeSecs); });
}

void FileJobs::run(std::function<Result()> job, Done done)
{
    if (m_running++ == 0)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    m_workers->startReturning(
        [this, job = std::move(job), done = std::move(done)]() -> std::function<void()> {
            const Result result = job();
            // Runs only while this object lives: an abandoned job hands back nothing.
            return [this, done, result] {
                if (--m_running == 0)
                    QGuiApplication::restoreOverrideCursor();
                done(result);
            };
        });
}

} // namespace platform
