#pragma once

#include "balloon/caption.h"
#include "document/newest.h"
#include "sticker/stickersearch.h"

#include <QObject>
#include <memory>
#include <optional>

namespace platform {
class FileJobs;
class WorkerThreads;
} // namespace platform

namespace exporting {

// Every chat's sticker of a picture and its caption, written into a folder as
// `<stem>-<chat>.<suffix>`: two searches at a time (both cores), each chat's file written as
// soon as its sticker is found. Starting again or cancel() stops them all; what a stopped run
// would have said never comes. The searches' painted frames share the budget.
class AllStickers : public QObject
{
    Q_OBJECT
public:
    AllStickers(std::shared_ptr<sticker::FrameBudget> budget, QObject *parent = nullptr);
    // Stops the searches and waits for their threads.
    ~AllStickers() override;

    void start(const QByteArray &picture, const QList<balloon::Caption> &captions,
               sticker::LongAnimation longAnimation, const QString &folder, const QString &stem);
    void cancel();
    bool isRunning() const { return m_running > 0 || m_next < sticker::targets().size(); }

signals:
    // The chat of that row of the chats' table is being searched for.
    void chatStarted(int row);
    // Its sticker is written (ok), or says why not.
    void chatDone(int row, bool ok, const QString &facts);
    void finished();

private:
    void startNext();
    void done(int row, const sticker::Sticker &made);

    platform::WorkerThreads *m_workers;
    platform::FileJobs *m_files;
    std::shared_ptr<sticker::FrameBudget> m_budget;
    document::Newest m_newest; // the run under way
    document::Newest::Flag m_cancelled;
    QByteArray m_picture;
    QList<balloon::Caption> m_captions;
    sticker::LongAnimation m_longAnimation = sticker::LongAnimation::SpeedUp;
    QString m_folder;
    QString m_stem;
    qsizetype m_next = 0; // the row of the next chat to search for
    int m_running = 0; // searches and writes not yet done
};

} // namespace exporting
