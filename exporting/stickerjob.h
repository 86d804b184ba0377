#pragma once

#include "balloon/caption.h"
#include "document/newest.h"
#include "sticker/stickersearch.h"

#include <QObject>
#include <memory>
#include <optional>

namespace platform {
class WorkerThreads;
}

namespace exporting {

// Makes one sticker at a time on a worker: the picture decoded, painted and searched under the
// target's limit. Starting another, or cancel(), stops the one running; what a stopped search
// would have said never comes. Its painted frames count against the budget, where one is shared
// with other searches.
class StickerJob : public QObject
{
    Q_OBJECT
public:
    explicit StickerJob(std::shared_ptr<sticker::FrameBudget> budget = {},
                        QObject *parent = nullptr);
    // Stops the search and waits for its thread.
    ~StickerJob() override;

    void start(const QByteArray &picture, const QList<balloon::Caption> &captions,
               const sticker::Target &target, sticker::LongAnimation longAnimation);
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    // The search's step under way, from 1, and the per cent of it done.
    void progress(int step, int percent);
    // The first frame as the sticker will show it, before the search has a file.
    void painted(const codec::HeldFrames &first);
    // Also when nothing fits: then sticker.ok is false.
    void finished(const sticker::Sticker &sticker);

private:
    platform::WorkerThreads *m_workers;
    std::shared_ptr<sticker::FrameBudget> m_budget;
    document::Newest m_newest;
    bool m_running = false;
};

} // namespace exporting
