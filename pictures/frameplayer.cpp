#include "pictures/frameplayer.h"

#include "codec/animationreader.h"
#include "platform/workerthreads.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace pictures {

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

// What one playback's thread shares with the player; it outlives the player when the thread is
// left to end by itself.
struct FramePlayer::Playback
{
    std::mutex mutex;
    std::condition_variable woken;
    FramePlayer *player = nullptr; // null once stopped
    bool handing = false; // a frame is on its way to the GUI thread

    // Whether playing goes on.
    bool hand(const QImage &frame, const QRect &shownRect, bool animated,
              const std::shared_ptr<Playback> &self)
    {
        const std::lock_guard lock(mutex);
        if (!player)
            return false;
        if (handing)
            return true;
        handing = true;
        QMetaObject::invokeMethod(
            player,
            [self, player = player, frame, shownRect, animated] {
                {
                    const std::lock_guard lock(self->mutex);
                    self->handing = false;
                    if (self->player != player)
                        return;
                }
                emit player->frameReady(frame, shownRect, animated);
            },
            Qt::QueuedConnection);
        return true;
    }

    bool waitUntil(Clock::time_point due)
    {
        std::unique_lock lock(mutex);
        woken.wait_until(lock, due, [this] { return player == nullptr; });
        return player != nullptr;
    }

    static void run(const std::shared_ptr<Playback> &self, const QByteArray &encoded,
                    const composite::FrameLayout &layout)
    {
        codec::AnimationReader probe(encoded);
        const bool animated = probe.isAnimation();
        const int loopCount = animated ? probe.loopCount() : 0;
        for (int played = 0;; ++played) {
            codec::AnimationReader reader(encoded);
            int frames = 0;
            int delayMs = 0;
            for (;;) {
                // Let go of each frame before the next is decoded: the decoder then composes
                // it on its own canvas rather than on a copy.
                QImage frame = reader.next(&delayMs);
                if (frame.isNull())
                    break;
                const Clock::time_point due = Clock::now()
                    + std::chrono::milliseconds(codec::AnimationReader::shownMs(delayMs));
                const QImage prepared = layout.prepared(frame);
                const QRect shownRect = layout.shownRect(frame.size());
                frame = QImage();
                if (!self->hand(prepared, shownRect, animated, self))
                    return;
                ++frames;
                if (!animated)
                    return;
                if (!self->waitUntil(due))
                    return;
            }
            if (frames == 0) {
                if (played == 0)
                    self->hand({}, {}, false, self);
                return;
            }
            // -1 plays for ever, 0 once, n times more.
            if (loopCount >= 0 && played >= loopCount)
                return;
        }
    }
};

FramePlayer::FramePlayer(QObject *parent)
    : QObject(parent)
    , m_workers(new platform::WorkerThreads("frames", this))
{
    // A stopped playback ends at once, unless it is decoding a frame; such a decode owns all it
    // uses, and is left behind after a moment.
    m_workers->abandonStuckAfter(500);
}

FramePlayer::~FramePlayer()
{
    stop();
}

void FramePlayer::play(const QByteArray &encoded, const composite::FrameLayout &layout)
{
    stop();
    m_playback = std::make_shared<Playback>();
    m_playback->player = this;
    m_workers->start(
        [playback = m_playback, encoded, layout] { Playback::run(playback, encoded, layout); });
}

void FramePlayer::stop()
{
    if (!m_playback)
        return;
    {
        const std::lock_guard lock(m_playback->mutex);
        m_playback->player = nullptr;
    }
    m_playback->woken.notify_all();
    m_playback.reset();
}

} // namespace pictures
