#include "caption/captioncomposer.h"

#include "caption/animatedcomposite.h"
#include "caption/balloontip.h"
#include "caption/compositepicture.h"
#include "pictures/picturebox.h"
#include "platform/busypointer.h"
#include "platform/desktop.h"
#include "platform/paintwait.h"
#include "platform/screencapture.h"
#include "platform/workerthreads.h"

#include <QBuffer>
#include <QPlainTextEdit>
#include <limits>

namespace caption {

namespace {

QByteArray encodeJpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", quality))
        bytes.clear();
    return bytes;
}

} // namespace

CaptionComposer::CaptionComposer(const Controls &controls, CompositePicture &composite,
                                 QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_composite(composite)
    , m_workers(new platform::WorkerThreads(this))
    , m_busy(new platform::BusyPointer(this))
    , m_readPointer(platform::pointerPosition)
{
    if (platform::canReadScreen())
        m_readScreen = [](const platform::CaptureScene &scene) {
            return platform::captureScene(scene, MaxScreenWaitMs);
        };
}

// Running workers finish before this object, to which they hand their captures, goes away;
// animations being encoded stop at their next frame.
CaptionComposer::~CaptionComposer()
{
    m_newestWanted = std::numeric_limits<int>::max();
    delete m_workers;
}

int CaptionComposer::runningWorkers() const
{
    return m_workers->count();
}

void CaptionComposer::addAtFixedPoint()
{
    addCaption(Origin::FixedPoint);
}

void CaptionComposer::addAtPointer()
{
    addCaption(Origin::Pointer);
}

void CaptionComposer::addCaption(Origin origin)
{
    m_controls.cover->hide();
    const QPoint point = origin == Origin::FixedPoint ? FixedPoint : m_readPointer();
    const QString text = m_controls.captionEdit->toPlainText();
    if (origin == Origin::FixedPoint) {
        m_controls.balloon->popUp(point, text, false);
    } else {
        // What the screen shows is what the composite holds: a balloon at the pointer stays on
        // the picture where it fits.
        m_controls.balloon->popUp(point, text, true, platform::shownOnScreen(m_controls.picture));
    }

    emit captionStarted();
    // Capture only once the screen shows the uncovered picture with the balloon fully drawn.
    const int generation = ++m_balloonGeneration;
    m_newestWanted = generation;
    new platform::PaintWait(
        { m_controls.picture, m_controls.balloon }, MaxPaintWaitMs,
        [this, generation] { startCapture(generation); }, this);
}

bool CaptionComposer::dropCaptures()
{
    const bool running = m_controls.cover->isHidden();
    m_firstWanted = ++m_balloonGeneration;
    m_newestWanted = m_balloonGeneration;
    uncover();
    return running;
}

void CaptionComposer::startCapture(int balloonGeneration)
{
    if (balloonGeneration < m_firstWanted)
        return;
    pictures::PictureBox *picture = m_controls.picture;
    // Captures are in device pixels; the cover shows them at the picture's size.
    const qreal ratio = picture->devicePixelRatioF();
    std::optional<AnimatedComposite::Box> animation;
    if (picture->isAnimated()) {
        animation = AnimatedComposite::Box {
            picture->picture(), picture->layout(), picture->palette().window().color(), {}
        };
        m_busy->started(balloonGeneration);
    }
    platform::CaptureScene scene;
    platform::CapturedArea shown;
    if (m_readScreen) {
        scene = platform::sceneOf(picture, m_controls.balloon);
        scene.wantsForeground = animation.has_value();
        if (animation)
            animation->offset = QPointF(picture->mapTo(picture->window(), QPoint())) * ratio
                - QPointF(scene.area.topLeft());
    } else {
        shown = platform::renderAsShown(picture, m_controls.balloon);
    }
    m_workers->start([this, read = m_readScreen, scene, shown, animation, ratio,
                      balloonGeneration] {
        const Composite made = compose(read ? read(scene) : shown, animation, balloonGeneration);
        if (animation)
            QMetaObject::invokeMethod(
                m_busy, [busy = m_busy, balloonGeneration] { busy->ended(balloonGeneration); },
                Qt::QueuedConnection);
        if (!made.dropped)
            deliver(made, ratio, balloonGeneration);
    });
}

// On the worker's thread: an animation's composite is an animated GIF where it can be, a still
// JPEG of what the screen showed otherwise.
CaptionComposer::Composite
CaptionComposer::compose(const platform::CapturedArea &captured,
                         const std::optional<AnimatedComposite::Box> &animation,
                         int balloonGeneration) const
{
    Composite made;
    if (animation) {
        AnimatedComposite composite(*animation, [this, balloonGeneration] {
            return balloonGeneration < m_newestWanted.load();
        });
        switch (composite.make(captured)) {
        case AnimatedComposite::Outcome::Animated:
            made.bytes = composite.gif();
            return made;
        case AnimatedComposite::Outcome::Cancelled:
            made.dropped = true;
            return made;
        case AnimatedComposite::Outcome::TooBig:
            made.tooBig = true;
            break;
        case AnimatedComposite::Outcome::NotAnimated:
        case AnimatedComposite::Outcome::Failed:
            break;
        }
    }
    made.bytes = encodeJpeg(captured.image, JpegQuality);
    return made;
}

// On the worker's thread: stores the capture and hands it to the GUI thread while the composite
// is locked, so that the last composite stored is the last one shown. A capture finishing after
// that of a later add-caption is released unstored.
void CaptionComposer::deliver(const Composite &made, qreal ratio, int balloonGeneration)
{
    if (made.bytes.isEmpty()) {
        if (!m_composite.isClosed())
            QMetaObject::invokeMethod(
                this, [this, balloonGeneration] { showFailure(balloonGeneration); },
                Qt::QueuedConnection);
        return;
    }
    m_composite.store(
        made.bytes, balloonGeneration,
        [this, ratio, balloonGeneration, tooBig = made.tooBig](const QByteArray &stored) {
            QMetaObject::invokeMethod(
                this,
                [this, stored, ratio, balloonGeneration, tooBig] {
                    show(stored, ratio, balloonGeneration, tooBig);
                },
                Qt::QueuedConnection);
        });
}

// Only the newest add-caption's capture uncovers the picture: while a later balloon waits for
// its own capture, the cover stays hidden so that it cannot end up under that balloon.
void CaptionComposer::show(const QByteArray &composite, qreal ratio, int balloonGeneration,
                           bool tooBig)
{
    if (balloonGeneration < m_firstWanted)
        return;
    m_controls.cover->setPicture(composite, ratio);
    if (balloonGeneration != m_balloonGeneration)
        return;
    uncover();
    emit compositeShown();
    if (tooBig)
        emit animationTooBig();
}

// The previous composite stays, so the screen keeps showing what a save would write; captures
// of earlier captions still running would change it after the message, and are dropped.
void CaptionComposer::showFailure(int balloonGeneration)
{
    // A window closed meanwhile (its captures fail) has nobody to tell, and a message box would
    // keep the program from ending.
    if (balloonGeneration != m_balloonGeneration || !m_controls.cover->window()->isVisible())
        return;
    m_firstWanted = m_balloonGeneration + 1;
    uncover();
    emit captureFailed();
}

void CaptionComposer::uncover()
{
    m_controls.cover->show();
    m_controls.balloon->hide();
}

} // namespace caption
