#pragma once

#include "caption/animatedcomposite.h"
#include "platform/screencapture.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <atomic>
#include <functional>
#include <optional>

class QPlainTextEdit;

namespace pictures {
class PictureBox;
}

namespace platform {
class BusyPointer;
class WorkerThreads;
} // namespace platform

namespace caption {

class BalloonTip;
class CompositePicture;

// The add-caption operation: uncovers the picture, pops the caption balloon up over it, and once
// the screen shows both, captures the picture on a worker thread; the capture becomes the
// composite picture, which the cover then shows.
class CaptionComposer : public QObject
{
    Q_OBJECT
public:
    // The same spot on the screen wherever the window stands.
    static constexpr QPoint FixedPoint { 500, 500 };
    // Longest wait for the window system to show the balloon before capturing anyway.
    static constexpr int MaxScreenWaitMs = 500;
    // Longest wait for the picture and the balloon to be painted. A busy machine can take
    // seconds to expose a pop-up; a capture before it is painted would miss the caption.
    static constexpr int MaxPaintWaitMs = 10000;
    static constexpr int JpegQuality = 95;

    struct Controls
    {
        pictures::PictureBox *picture; // the picture the balloon is shown over
        pictures::PictureBox *cover; // covers the picture with the composite
        QPlainTextEdit *captionEdit;
        BalloonTip *balloon;
    };

    CaptionComposer(const Controls &controls, CompositePicture &composite,
                    QObject *parent = nullptr);
    ~CaptionComposer() override;

    void addAtFixedPoint();
    void addAtPointer();
    // Drops the captures of every caption added so far that have not arrived: none of them will
    // change the cover. Returns whether one was running (the cover was hidden).
    bool dropCaptures();

    // Reads the picture's area as the screen shows it, in device pixels, on a worker's thread.
    using ScreenReader = std::function<platform::CapturedArea(const platform::CaptureScene &scene)>;

    // Where the windows can be read, captures read them; elsewhere they draw the picture and the
    // balloon as they show. An empty reader selects drawing.
    void setScreenReader(ScreenReader reader) { m_readScreen = std::move(reader); }

    // Where the mouse pointer is, in screen pixels; the platform's own unless replaced.
    void setPointerReader(std::function<QPoint()> reader) { m_readPointer = std::move(reader); }

    // Capture threads started and not yet reaped.
    int runningWorkers() const;

signals:
    // A caption has popped up; its capture follows.
    void captionStarted();
    // The newest add-caption's capture has been shown in the cover.
    void compositeShown();
    // The newest add-caption's capture read nothing; the cover shows its previous picture again.
    void captureFailed();
    // The newest composite is a still of an animation too long or too large to be made whole.
    void animationTooBig();

private:
    enum class Origin { FixedPoint, Pointer };
    void addCaption(Origin origin);
    struct Composite
    {
        QByteArray bytes; // empty if nothing could be captured
        bool tooBig = false;
        bool dropped = false;
    };
    void startCapture(int balloonGeneration);
    Composite compose(const platform::CapturedArea &captured,
                      const std::optional<AnimatedComposite::Box> &animation,
                      int balloonGeneration) const;
    void deliver(const Composite &made, qreal ratio, int balloonGeneration);
    void show(const QByteArray &composite, qreal ratio, int balloonGeneration, bool tooBig);
    void showFailure(int balloonGeneration);
    void uncover();

    Controls m_controls;
    CompositePicture &m_composite;
    platform::WorkerThreads *m_workers;
    platform::BusyPointer *m_busy;
    int m_balloonGeneration = 0;
    int m_firstWanted = 0; // captures of earlier captions are dropped
    // Animations of earlier captions stop being encoded; read by the workers.
    std::atomic<int> m_newestWanted = 0;
    ScreenReader m_readScreen;
    std::function<QPoint()> m_readPointer;
};

} // namespace caption
