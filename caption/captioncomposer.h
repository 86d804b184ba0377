#pragma once

#include "composite/animatedcomposite.h"
#include "document/picturedocument.h"
#include "platform/screencapture.h"

#include <QObject>
#include <QPoint>
#include <functional>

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

// The add-caption operation: pops the caption balloon up over the picture (the document hides
// the cover meanwhile), and once the screen shows both, captures the picture on a worker thread
// and makes the composite there; the document stores it and the cover shows it.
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

    struct Controls
    {
        pictures::PictureBox *picture; // the picture the balloon is shown over
        QPlainTextEdit *captionEdit;
        BalloonTip *balloon;
        QString messageTitle;
    };

    CaptionComposer(const Controls &controls, document::PictureDocument *document,
                    QObject *parent = nullptr);
    ~CaptionComposer() override;

    void addAtFixedPoint();
    void addAtPointer();

    // Test seams. Where the windows can be read, captures read them; elsewhere they draw the
    // picture and the balloon as they show, which an empty reader selects. The pointer's place
    // is the platform's unless replaced.
    using ScreenReader = std::function<platform::CapturedArea(const platform::CaptureScene &scene)>;
    void setScreenReader(ScreenReader reader) { m_readScreen = std::move(reader); }
    void setPointerReader(std::function<QPoint()> reader) { m_readPointer = std::move(reader); }
    // Captures started and not yet ended, as the exit drill reports them.
    int capturesRunning() const;

    // What a worker needs to paint the picture's frames exactly as the box shows them in the
    // scene's area. Call on the GUI thread.
    composite::AnimatedComposite::Box animationOf(const pictures::PictureBox *picture,
                                                  const platform::CaptureScene &scene) const;

private:
    enum class Origin { FixedPoint, Pointer };
    void addCaption(Origin origin);
    void startCapture(const document::PictureDocument::Ticket &ticket);

    Controls m_controls;
    document::PictureDocument *m_document;
    platform::WorkerThreads *m_workers;
    platform::BusyPointer *m_busy;
    ScreenReader m_readScreen;
    std::function<QPoint()> m_readPointer;
};

} // namespace caption
