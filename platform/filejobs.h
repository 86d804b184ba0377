#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace platform {

class BusyPointer;
class WorkerThreads;

// Reads and writes users' files on worker threads, so that a slow disk never holds up the
// window; while any runs longer than a moment, the pointer shows that the program is busy. Each
// job's result comes back on the GUI thread, unless this object has gone by then. A job still stuck
// when this object goes (a hung network share) is abandoned, so that closing never waits on a disk.
class FileJobs : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        bool ok = false;
        QByteArray bytes; // what was read
        QString error; // why it failed, in Chinese
        QString type; // the MIME type read from the clipboard, empty if none was wanted
    };
    using Done = std::function<void(const Result &result)>;

    // How long going away waits for jobs still running before it abandons them.
    static constexpr int AbandonAfterMs = 500;

    explicit FileJobs(QObject *parent = nullptr);
    // Waits for the jobs still running, for at most AbandonAfterMs.
    ~FileJobs() override;

    // See readFile() and writeFile().
    void read(const QString &path, qint64 maxBytes, Done done);
    void write(const QString &path, const QByteArray &bytes, Done done);
    // Creates the folder if need be, then writes the file in it.
    void writeInto(const QString &folder, const QString &name, const QByteArray &bytes, Done done);
    // The first of the types (in that order) that the clipboard holds, at most maxBytes of it.
    // The clipboard's owner may send a picture slowly, in small pieces: this gives up after
    // ClipboardTimeoutMs, and never waits on the GUI thread where X11 is read.
    void readClipboard(const QStringList &types, qint64 maxBytes, Done done);
    static constexpr int ClipboardTimeoutMs = 10000;
    // See freeFileName(). Not a job the user waits for: no busy pointer.
    void findFreeName(const QString &path, std::function<void(const QString &name)> done);
    // See removeOldFiles(); nothing comes back.
    void removeOld(const QString &folder, const QString &pattern, qint64 maxAgeSecs);

private:
    void run(std::function<Result()> job, Done done);

    WorkerThreads *m_workers;
    BusyPointer *m_busy;
    // Set when this object goes: a clipboard read stops at once.
    std::shared_ptr<std::atomic<bool>> m_closing = std::make_shared<std::atomic<bool>>(false);
};

} // namespace platform
