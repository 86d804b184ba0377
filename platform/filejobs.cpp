/*
 * Packs each file or clipboard request, arguments copied, into a job for a worker thread. Jobs
 * that go through run() give a Result and count towards the busy pointer until their callback is
 * due. Where the screen cannot be read directly, the clipboard is read through Qt on the calling
 * thread instead.
 */
#include "platform/filejobs.h"

#include "platform/busypointer.h"
#include "platform/clipboard.h"
#include "platform/fileio.h"
#include "platform/screencapture.h"
#include "platform/selectionreader.h"
#include "platform/workerthreads.h"

#include <QDir>
#include <QMimeData>

namespace platform {

FileJobs::FileJobs(QObject *parent)
    : QObject(parent)
    , m_workers(new WorkerThreads("files", this))
    , m_busy(new BusyPointer(this))
{
    // A read from a hung network share never returns: closing the window waits a moment for
    // what runs (a save just made completes), then leaves the rest.
    m_workers->abandonStuckAfter(AbandonAfterMs);
}

FileJobs::~FileJobs()
{
    *m_closing = true;
    // Deleted by hand, after the flag is set, so that the workers finish or are abandoned while
    // the members still exist; as a mere child it would go only in QObject's destructor.
    delete m_workers;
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
            // The result is not checked: without the folder, writeFile fails and gives the reason.
            QDir().mkpath(folder);
            result.ok = writeFile(QDir(folder).filePath(name), bytes, &result.error);
            return result;
        },
        std::move(done));
}

void FileJobs::readClipboard(const QStringList &types, qint64 maxBytes, Done done)
{
    if (!canReadScreen()) {
        // Elsewhere only Qt's own clipboard reads it.
        Result result;
        // Stays true with an empty type when the clipboard holds none of the types.
        result.ok = true;
        if (const QMimeData *data = clipboardContents()) {
            // The order of types is the preference: with PNG listed before JPEG and both on offer,
            // only the PNG is read.
            for (const QString &type : types) {
                if (data->hasFormat(type)) {
                    result.type = type;
                    result.bytes = data->data(type);
                    break;
                }
            }
        }
        // Queued, so done runs after readClipboard has returned, and not at all if this object is
        // destroyed first.
        QMetaObject::invokeMethod(
            this, [done, result] { done(result); }, Qt::QueuedConnection);
        return;
    }
    // Takes a copy of m_closing instead of reaching it through this, since an abandoned read can
    // outlive the object.
    run(
        [types, maxBytes, closing = m_closing] {
            const SelectionReader::Result read
                = SelectionReader::read(types, maxBytes, ClipboardTimeoutMs, *closing);
            Result result;
            // NothingWanted is a success without an error text, as on the Qt path above.
            result.ok = read.outcome == SelectionReader::Outcome::Read
                || read.outcome == SelectionReader::Outcome::NothingWanted;
            result.type = read.type;
            result.bytes = read.bytes;
            if (read.outcome == SelectionReader::Outcome::TooLarge)
                result.error
                    = QStringLiteral("剪贴板里的图片太大,最多可导入 %1 字节。").arg(maxBytes);
            else if (read.outcome == SelectionReader::Outcome::TimedOut)
                result.error = QStringLiteral("剪贴板里的内容在 %1 秒内没有传完,没有导入。")
                                   .arg(ClipboardTimeoutMs / 1000);
            else if (!result.ok)
                result.error = QStringLiteral("无法读取剪贴板。");
            return result;
        },
        std::move(done));
}

void FileJobs::findFreeName(const QString &path, std::function<void(const QString &name)> done)
{
    // freeFileName runs in the inner lambda's capture, so still on the worker; the returned
    // function only passes the name on.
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
    // Taken before the job is handed over, so the delay until the busy pointer also counts any
    // wait for a worker.
    const int ticket = m_busy->started();
    m_workers->startReturning(
        [this, ticket, job = std::move(job), done = std::move(done)]() -> std::function<void()> {
            // On the worker, this is only passed along and not used: the object may be gone by the
            // time a stuck job returns.
            const Result result = job();
            // Runs only while this object lives: an abandoned job hands back nothing.
            return [this, ticket, done, result] {
                // Ended before done, so that a message done may show does not keep this job's busy
                // pointer up.
                m_busy->ended(ticket);
                done(result);
            };
        });
}

} // namespace platform
