/*
 * Makes one sticker file per chat by running a few chains side by side. start() launches the
 * chains; each startNext() takes the next row and searches on a worker, done() writes the result,
 * and the end of the write calls startNext() again. The run's number is checked whenever a result
 * comes back, so a stopped run changes nothing in the counters of a later one.
 */
#include "exporting/allstickers.h"

#include "codec/animationreader.h"
#include "codec/pictureformat.h"
#include "platform/filejobs.h"
#include "platform/memory.h"
#include "platform/workerthreads.h"
#include "sticker/stickerfacts.h"

#include <QDir>

namespace exporting {

AllStickers::AllStickers(std::shared_ptr<sticker::FrameBudget> budget, QObject *parent)
    : QObject(parent)
    , m_workers(new platform::WorkerThreads("export-all", this))
    , m_files(new platform::FileJobs(this))
    , m_budget(std::move(budget))
{
}

AllStickers::~AllStickers()
{
    // Raises the flag first, so that the join below need not wait for searches to run to their
    // end.
    cancel();
    // Joins the searches before this object goes: what they hand back names this object.
    delete m_workers;
}

void AllStickers::cancel()
{
    m_newest.cancel();
    // Past the last row and with nothing counted as running, isRunning() turns false at once;
    // finished() is not emitted.
    m_next = sticker::targets().size();
    m_running = 0;
}

void AllStickers::start(const QByteArray &picture, const QList<balloon::Caption> &captions,
                        sticker::LongAnimation longAnimation, const QString &folder,
                        const QString &stem)
{
    const document::Newest::Ticket run = m_newest.begin();
    m_cancelled = run.cancelled;
    m_picture = picture;
    m_captions = captions;
    m_longAnimation = longAnimation;
    m_folder = folder;
    m_stem = stem;
    m_next = 0;
    m_running = 0;
    for (int i = 0; i < sticker::StickerSearch::SearchesAtOnce; ++i)
        startNext();
}

void AllStickers::startNext()
{
    // With two searches left, the first to end finds m_running at 1 and stays silent; the second
    // finds 0 and reports the end.
    if (m_next >= sticker::targets().size()) {
        if (m_running == 0)
            emit finished();
        return;
    }
    const int row = int(m_next++);
    ++m_running;
    emit chatStarted(row);
    const int number = m_newest.number();
    const sticker::Target target = sticker::targets()[row].advisedFor(m_picture);
    // The worker gets its own copies, since start() may replace the members meanwhile; the object
    // itself is used only in the function handed back. The captured shared pointers also keep
    // alive the flag and budget that are passed on as raw pointers.
    m_workers->startReturning([this, number, row, target, picture = m_picture,
                               captions = m_captions, longAnimation = m_longAnimation,
                               cancelled = m_cancelled,
                               budget = m_budget]() -> std::function<void()> {
        const codec::FrameStream frames = codec::AnimationReader::stream(picture, cancelled.get());
        const sticker::Sticker made = sticker::StickerSearch(target, captions, longAnimation,
                                                             sticker::StickerSearch::Preview::None)
                                          .run(frames, *cancelled, {}, budget.get());
        platform::returnFreedMemory();
        if (*cancelled)
            return {};
        return [this, number, row, made] {
            // The run may have been stopped after the worker's own check.
            if (m_newest.isNewest(number))
                done(row, made);
        };
    });
}

void AllStickers::done(int row, const sticker::Sticker &made)
{
    const QString facts = sticker::factsOf(made, m_longAnimation);
    if (!made.ok) {
        // Comes before startNext(), which takes a count of 0 as the end of the run.
        --m_running;
        emit chatDone(row, false, facts);
        startNext();
        return;
    }
    const int number = m_newest.number();
    // Stem "cat", tag "x" and suffix "gif" give "cat-x.gif". One arg() call fills all three places
    // together, so a stem containing "%2" is kept as it is.
    const QString path
        = QDir(m_folder).filePath(QStringLiteral("%1-%2.%3")
                                      .arg(m_stem, sticker::targets()[row].fileTag,
                                           codec::PictureFormat::of(made.format).suffix));
    m_files->write(path, made.bytes, [this, number, row, path, facts](const auto &result) {
        // The write still counted as running until here; one from a stopped run must not lower the
        // new run's count.
        if (!m_newest.isNewest(number))
            return;
        --m_running;
        if (result.ok)
            emit chatDone(row, true,
                          QStringLiteral("%1:%2").arg(QDir::toNativeSeparators(path), facts));
        else
            emit chatDone(row, false,
                          QStringLiteral("无法保存表情“%1”:%2")
                              .arg(QDir::toNativeSeparators(path), result.error));
        startNext();
    });
}

} // namespace exporting
