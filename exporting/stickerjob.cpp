#include "exporting/stickerjob.h"

#include "codec/animationreader.h"
#include "platform/memory.h"
#include "platform/workerthreads.h"

#include <QMetaObject>

namespace exporting {

StickerJob::StickerJob(std::shared_ptr<sticker::FrameBudget> budget, QObject *parent)
    : QObject(parent)
    , m_workers(new platform::WorkerThreads("export", this))
    , m_budget(std::move(budget))
{
}

StickerJob::~StickerJob()
{
    cancel();
    // Joins the search before this object goes: its progress calls name this object.
    delete m_workers;
}

void StickerJob::cancel()
{
    m_newest.cancel();
    m_running = false;
}

void StickerJob::start(const QByteArray &picture, const QList<balloon::Caption> &captions,
                       const sticker::Target &target, sticker::LongAnimation longAnimation)
{
    const document::Newest::Ticket ticket = m_newest.begin();
    m_running = true;
    const int number = ticket.number;
    const auto cancelled = ticket.cancelled;
    m_workers->startReturning([this, number, cancelled, picture, captions, target, longAnimation,
                               budget = m_budget]() -> std::function<void()> {
        // A search frees hundreds of megabytes of frames that the C library would keep: what
        // one before it left goes back first, and its own after it.
        platform::returnFreedMemory();
        const codec::FrameStream frames = codec::AnimationReader::stream(picture, cancelled.get());
        // Each report reaches the window only while this search is the newest.
        const auto tell = [this, number](std::function<void()> report) {
            QMetaObject::invokeMethod(
                this,
                [this, number, report] {
                    if (m_newest.isNewest(number))
                        report();
                },
                Qt::QueuedConnection);
        };
        sticker::StickerSearch::Reports reports;
        reports.progress = [this, tell](int step, int percent) {
            tell([this, step, percent] { emit progress(step, percent); });
        };
        reports.painted = [this, tell](const codec::HeldFrames &first) {
            tell([this, first] { emit painted(first); });
        };
        const sticker::Sticker made = sticker::StickerSearch(target, captions, longAnimation)
                                          .run(frames, *cancelled, reports, budget.get());
        platform::returnFreedMemory();
        if (*cancelled)
            return {};
        return [this, number, made] {
            if (!m_newest.isNewest(number))
                return;
            m_running = false;
            emit finished(made);
        };
    });
}

} // namespace exporting
