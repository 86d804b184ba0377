#pragma once

#include "composite/framelayout.h"

#include <QImage>
#include <QObject>
#include <memory>

namespace platform {
class WorkerThreads;
}

namespace pictures {

// Decodes a picture's frames on a worker thread, each prepared at the size a box shows it, and
// hands them to the GUI thread one at a time as they fall due: a picture plays without its
// decoding ever holding up the window, and holds no more than its decoder's canvas and one
// frame. A frame the GUI thread has not taken by the time the next is ready is skipped.
class FramePlayer : public QObject
{
    Q_OBJECT
public:
    explicit FramePlayer(QObject *parent = nullptr);
    // Stops. A decode under way is left to end by itself: closing never waits on a picture.
    ~FramePlayer() override;

    // Plays the encoded picture from its first frame, in place of what played before.
    void play(const QByteArray &encoded, const composite::FrameLayout &layout);
    void stop();

signals:
    // A frame as the layout prepares it, and where the box shows it; a null frame when the
    // picture holds none. animated: the picture has more frames to come.
    void frameReady(const QImage &prepared, const QRect &shownRect, bool animated);

private:
    struct Playback;
    std::shared_ptr<Playback> m_playback;
    platform::WorkerThreads *m_workers;
};

} // namespace pictures
