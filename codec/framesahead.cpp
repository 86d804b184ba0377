/*
 * Runs a stream's pass on a second thread and hands its frames, in order, through a short queue to
 * the thread that called the pass. Both sides share one Handover under its mutex, and each wakes
 * the other after changing the queue or a flag.
 */
#include "codec/framesahead.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <memory>

namespace codec {

namespace {

// The frames made and not yet taken, and how the two sides stand.
struct Handover
{
    QMutex mutex;
    QWaitCondition changed;
    QList<std::pair<int, QImage>> made;
    bool ended = false; // the maker's pass is over
    bool whole = false; // and it handed over every frame
    bool stopped = false; // the taker wants no more
};

} // namespace

FrameStream madeAhead(const FrameStream &frames, int most)
{
    if (frames.isEmpty())
        return frames;
    FrameStream ahead = frames;
    ahead.pass = [frames, most](const FrameStream::Take &take) {
        Handover handover;
        const std::unique_ptr<QThread> maker(QThread::create([&] {
            const bool whole = frames.pass([&](int index, const QImage &frame) {
                QMutexLocker lock(&handover.mutex);
                // A full queue holds the maker back, so most must be at least 1. The wait must end
                // on stopped too, or a taker that gave up would wait for this thread forever.
                while (handover.made.size() >= most && !handover.stopped)
                    handover.changed.wait(&handover.mutex);
                if (handover.stopped)
                    return false;
                handover.made.append({ index, frame });
                handover.changed.wakeAll();
                return true;
            });
            QMutexLocker lock(&handover.mutex);
            // Set even where the pass failed, as the taker may be waiting for a frame that will
            // not come.
            handover.ended = true;
            handover.whole = whole;
            handover.changed.wakeAll();
        }));
        maker->start();
        bool taken = true;
        for (;;) {
            std::pair<int, QImage> next;
            {
                QMutexLocker lock(&handover.mutex);
                while (handover.made.isEmpty() && !handover.ended)
                    handover.changed.wait(&handover.mutex);
                if (handover.made.isEmpty())
                    break;
                next = handover.made.takeFirst();
                handover.changed.wakeAll();
            }
            // Called without the lock, so that the maker can go on meanwhile.
            if (!take(next.first, next.second)) {
                taken = false;
                break;
            }
        }
        {
            QMutexLocker lock(&handover.mutex);
            handover.stopped = true;
            handover.changed.wakeAll();
        }
        // The maker uses handover by reference, and it lives on this stack: the thread must end
        // before this returns.
        maker->wait();
        return taken && handover.whole;
    };
    return ahead;
}

} // namespace codec
