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
// the cover meanwhile), and once the screen shows the picture, captures it on a worker thread
// with the balloon laid over as drawn, and makes the composite there; the document stores it and
// the cover shows it.
class CaptionComposer : public QObject
{
    Q_OBJECT
public:
    // The same spot on the screen wherever the window stands.
    static constexpr QPoint FixedPoint { 500, 500 };
    // Longest wait for a compositing manager's screen to catch up with the windows before
    // capturing anyway.
    static constexpr int MaxScreenWaitMs = 500;
    // Longest wait for the uncovered picture to be painted. A busy machine can take seconds to
    // draw a window; a capture before it is painted would hold the cover's pixels.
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

    // A caption of the style chosen replaces the newest one on the picture, as another keeps
    // them all: at the fixed point (a text at its end of the picture) or at the pointer (a text
    // in the half of the picture pressed).
    void addAtFixedPoint();
    void addAtPointer();
    // At a point of the picture box (where its menu was opened).
    void addAnotherAt(QPoint at);
    // A press on the picture, in its pixels: Shift adds another caption.
    void pressed(QPoint at, Qt::KeyboardModifiers modifiers);

    // The style the next caption takes.
    void setStyle(balloon::CaptionStyle style) { m_style = style; }
    balloon::CaptionStyle style() const { return m_style; }
    void setEdge(balloon::TextEdge edge) { m_edge = edge; }
    balloon::TextEdge edge() const { return m_edge; }

    // The captions on the picture, the one being made included.
    QList<balloon::Caption> captions() const { return m_document->captionsAhead(); }
    // The caption on the picture at a point of the picture box, or -1.
    int captionAt(QPoint at) const;
    // Where a caption's tip is as drawn on the picture box (a text's middle kept on the picture).
    QPoint drawnTip(int index) const;
    // The picture box shows these captions, all drawn by the box (while one is dragged).
    void showCaptions(const QList<balloon::Caption> &captions);
    // Each is a step of undo: the composite is made again of the captions given, without the
    // caption, or with it at its new place (a balloon's tip, a text's middle).
    void changeCaptions(const QList<balloon::Caption> &captions, int touched);
    void removeCaption(int index);
    // The caption last added or moved, else the newest.
    void removeTouched();
    void moveCaption(int index, QPoint tip);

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
    // point: on the screen, for a caption at the pointer.
    void addCaption(Origin origin, bool another, QPoint point = {});
    // Makes the composite of these captions; the newest shows in the pop-up balloon, else all
    // are drawn by the picture box.
    void compose(const QList<balloon::Caption> &captions, bool newestPoppedUp);
    void startCapture(const document::PictureDocument::Ticket &ticket);

    Controls m_controls;
    document::PictureDocument *m_document;
    platform::WorkerThreads *m_workers;
    platform::BusyPointer *m_busy;
    ScreenReader m_readScreen;
    std::function<QPoint()> m_readPointer;
    balloon::CaptionStyle m_style = balloon::CaptionStyle::Balloon;
    balloon::TextEdge m_edge = balloon::TextEdge::White;
    int m_touched = -1;
    // The captions laid out for finding them under a press, kept while they stay the same.
    const balloon::CaptionLayer &hitLayer() const;
    mutable balloon::CaptionLayer m_hitLayer;
};

} // namespace caption
