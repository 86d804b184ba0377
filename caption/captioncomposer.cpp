#include "caption/captioncomposer.h"

#include "caption/balloontip.h"
#include "codec/animationreader.h"
#include "composite/compositejob.h"
#include "document/picturedocument.h"
#include "pictures/picturebox.h"
#include "platform/busypointer.h"
#include "platform/messagebox.h"
#include "platform/paintwait.h"
#include "platform/windowsystem.h"
#include "platform/workerthreads.h"

#include <QPlainTextEdit>
#include <QTimer>
#include <memory>

namespace caption {

CaptionComposer::CaptionComposer(const Controls &controls, document::PictureDocument *document,
                                 QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_document(document)
    , m_workers(new platform::WorkerThreads("capture", this))
    , m_busy(new platform::BusyPointer(this))
    , m_readPointer(platform::pointerPosition)
{
    if (platform::canReadScreen())
        m_readScreen = [](const platform::CaptureScene &scene) {
            return platform::captureScene(scene, MaxScreenWaitMs);
        };
    // A caption ends when its composite shows, when it fails, or when it is dropped.
    connect(document, &document::PictureDocument::captionPendingChanged, this,
            [balloon = controls.balloon, picture = controls.picture](bool pending) {
                if (!pending) {
                    balloon->hide();
                    picture->setCaptions({});
                }
            });
    QWidget *window = controls.picture->window();
    const QString title = controls.messageTitle;
    connect(document, &document::PictureDocument::captureFailed, this, [window, title] {
        // A window closed meanwhile (its captures fail) has nobody to tell, and a message box
        // would keep the program from ending.
        if (window->isVisible())
            platform::showWarning(window, title, QStringLiteral("无法截取图片区域,图片没有改变。"));
    });
    connect(document, &document::PictureDocument::animationTooBig, this, [window, title] {
        platform::showInformation(
            window, title,
            QStringLiteral(
                "这个动画太长或太大(超过%1帧或%2亿像素),合成图只取了屏幕上显示的这一帧。")
                .arg(codec::AnimationReader::MaxFrames)
                .arg(codec::AnimationReader::MaxTotalPixels / 100'000'000));
    });
}

// Running workers finish before this object, which they use, goes away; the document has
// cancelled the animations they encode.
CaptionComposer::~CaptionComposer()
{
    delete m_workers;
}

int CaptionComposer::capturesRunning() const
{
    return m_workers->count();
}

void CaptionComposer::addAtFixedPoint()
{
    addCaption(Origin::FixedPoint, false);
}

void CaptionComposer::addAtPointer()
{
    addCaption(Origin::Pointer, false);
}

void CaptionComposer::addAnotherAt(QPoint at)
{
    addCaption(Origin::Pointer, true, platform::shownOnScreen(m_controls.picture).topLeft() + at);
}

void CaptionComposer::pressed(QPoint, Qt::KeyboardModifiers modifiers)
{
    addCaption(Origin::Pointer, modifiers.testFlag(Qt::ShiftModifier), m_readPointer());
}

void CaptionComposer::addCaption(Origin origin, bool another, QPoint point)
{
    QList<balloon::Caption> captions = m_document->captionsAhead();
    if (!another && !captions.isEmpty())
        captions.removeLast();
    if (origin == Origin::FixedPoint)
        point = FixedPoint;
    else if (point.isNull())
        point = m_readPointer();
    const QString text = m_controls.captionEdit->toPlainText();
    pictures::PictureBox *picture = m_controls.picture;
    // The tip on the picture as the screen shows it: a Wayland compositor's window manager may
    // have moved the window without Qt learning where to, and the pop-up is placed on the screen.
    const QRect onScreen = platform::shownOnScreen(picture);
    if (m_style != balloon::CaptionStyle::Balloon) {
        // Across the picture, at the end the style names or in the half pressed.
        const QRect shown = picture->shownRect().isEmpty() ? picture->rect() : picture->shownRect();
        const bool top = origin == Origin::FixedPoint
            ? m_style == balloon::CaptionStyle::TopText
            : point.y() - onScreen.top() < shown.center().y();
        const QPoint tip(shown.center().x(), top ? shown.top() : shown.bottom());
        captions << balloon::Caption { text, 0, tip, picture->size(), m_style, m_edge };
        m_touched = int(captions.size()) - 1;
        compose(captions, false);
        return;
    }
    BalloonTip *balloon = m_controls.balloon;
    if (origin == Origin::FixedPoint) {
        balloon->popUp(point, text, false);
    } else {
        // What the screen shows is what the composite holds: a balloon at the pointer stays on
        // the picture where it fits.
        balloon->popUp(point, text, true, onScreen);
    }
    captions << balloon::Caption { text, balloon->shownPlacement().value(),
                                   point - onScreen.topLeft(), picture->size() };
    m_touched = int(captions.size()) - 1;
    compose(captions, true);
}

const balloon::CaptionLayer &CaptionComposer::hitLayer() const
{
    const QList<balloon::Caption> captions = m_document->captionsAhead();
    const QRect shown = m_controls.picture->shownRect();
    if (captions != m_hitLayer.captions() || shown != m_hitLayer.shown())
        m_hitLayer = balloon::CaptionLayer(captions, shown, &m_hitLayer);
    return m_hitLayer;
}

int CaptionComposer::captionAt(QPoint at) const
{
    return hitLayer().captionAt(at);
}

QPoint CaptionComposer::drawnTip(int index) const
{
    return hitLayer().drawnTip(index);
}

void CaptionComposer::showCaptions(const QList<balloon::Caption> &captions)
{
    m_controls.balloon->hide();
    m_controls.picture->setCaptions(captions);
}

void CaptionComposer::changeCaptions(const QList<balloon::Caption> &captions, int touched)
{
    m_touched = touched;
    if (captions.isEmpty())
        m_document->removeAllCaptions();
    else
        compose(captions, false);
}

void CaptionComposer::removeCaption(int index)
{
    QList<balloon::Caption> captions = m_document->captionsAhead();
    if (index < 0 || index >= captions.size())
        return;
    captions.removeAt(index);
    changeCaptions(captions, -1);
}

void CaptionComposer::removeTouched()
{
    const qsizetype count = m_document->captionsAhead().size();
    removeCaption(m_touched >= 0 && m_touched < count ? m_touched : int(count) - 1);
}

void CaptionComposer::moveCaption(int index, QPoint tip)
{
    QList<balloon::Caption> captions = m_document->captionsAhead();
    if (index < 0 || index >= captions.size() || captions[index].tip == tip)
        return;
    captions[index].tip = tip;
    changeCaptions(captions, index);
}

void CaptionComposer::compose(const QList<balloon::Caption> &captions, bool newestPoppedUp)
{
    pictures::PictureBox *picture = m_controls.picture;
    BalloonTip *balloon = m_controls.balloon;
    // The captions already there show on the picture under the pop-up, so the capture holds
    // them all.
    picture->setCaptions(newestPoppedUp ? captions.first(captions.size() - 1) : captions);
    if (!newestPoppedUp)
        balloon->hide();
    const document::PictureDocument::Ticket ticket = m_document->beginCaption(captions);
    // Capture once the screen shows the uncovered picture with the captions fully drawn (at
    // once, in a window on screen); a picture decoded on a worker first shows its frame. The
    // balloon's pixels are laid over the capture from its own drawing, so the capture does not
    // wait for the window system to map and expose the pop-up, nor for the program to handle
    // what the window system says of it (a dozen round trips, seconds on a busy desktop).
    const auto waitForPaint = [this, picture, ticket] {
        new platform::PaintWait(
            { picture }, MaxPaintWaitMs, [this, ticket] { startCapture(ticket); }, this);
    };
    if (picture->showsPicture()) {
        if (platform::PaintWait::paintNow(picture))
            startCapture(ticket);
        else
            waitForPaint();
        return;
    }
    // Whichever comes first: the frame, or the end of the wait.
    auto *waiting = new QObject(this);
    const auto done = std::make_shared<bool>(false);
    const auto once = [waiting, done, waitForPaint] {
        if (*done)
            return;
        *done = true;
        waiting->deleteLater();
        waitForPaint();
    };
    connect(picture, &pictures::PictureBox::pictureShown, waiting, once);
    QTimer::singleShot(MaxPaintWaitMs, waiting, once);
}

void CaptionComposer::startCapture(const document::PictureDocument::Ticket &ticket)
{
    const int number = ticket.number;
    if (!m_document->isWanted(number))
        return;
    pictures::PictureBox *picture = m_controls.picture;
    // Captures are in device pixels; the cover shows them at the picture's size.
    const qreal ratio = picture->devicePixelRatioF();
    const bool animated = picture->isAnimated();
    const int busy = animated ? m_busy->started() : 0;
    platform::CaptureScene scene;
    platform::CapturedArea shown;
    if (m_readScreen) {
        BalloonTip *balloon = m_controls.balloon;
        scene = platform::sceneOf(picture, balloon);
        scene.wantsForeground = animated;
        // The balloon lies where its caption says on the picture, wherever the window system
        // has since moved the window under it.
        const QList<balloon::Caption> captions = m_document->captionsAhead();
        if (scene.overlay && !captions.isEmpty() && !captions.last().isText())
            scene.overlayOffset
                = (QPointF(captions.last().tip - (balloon->tipPosition() - balloon->pos())) * ratio)
                      .toPoint();
    } else {
        shown = platform::renderAsShown(picture, m_controls.balloon);
    }
    std::optional<composite::AnimatedComposite::Box> animation;
    if (animated)
        animation = animationOf(picture, scene);
    m_workers->start([this, read = m_readScreen, scene, shown, animation, ratio, number, busy,
                      cancelled = ticket.cancelled] {
        const composite::CompositeJob job(read ? read(scene) : shown, animation, cancelled);
        const composite::CompositeJob::Result made = job.run();
        if (busy)
            QMetaObject::invokeMethod(
                m_busy, [busyPointer = m_busy, busy] { busyPointer->ended(busy); },
                Qt::QueuedConnection);
        if (!made.cancelled)
            m_document->storeComposite(number, made.bytes, ratio, made.tooBig, made.still);
    });
}

composite::AnimatedComposite::Box
CaptionComposer::animationOf(const pictures::PictureBox *picture,
                             const platform::CaptureScene &scene) const
{
    // Where the box's origin falls within the area's first device pixel: not on a pixel's edge
    // at fractional scale factors. A drawn area starts at the box's origin.
    const qreal ratio = picture->devicePixelRatioF();
    const QPointF offset = scene.area.isNull()
        ? QPointF()
        : QPointF(picture->mapTo(picture->window(), QPoint())) * ratio
            - QPointF(scene.area.topLeft());
    // The picture's own bytes, from the document that owns them; the box lends its layout and
    // its captions, laid out already (a worker thread would load the fonts again, for longer
    // than it takes to draw them): where the box starts on a device pixel, the box's own drawing
    // of them, which the screen shows; else drawn here a fraction of a pixel off.
    const composite::FrameLayout layout = picture->layout();
    QImage captions = offset.isNull() ? picture->drawnCaptions() : QImage();
    if (captions.isNull())
        captions = layout.drawnCaptions(picture->captionLayer(), offset);
    return { m_document->picture(), layout, picture->palette().window().color(), offset, captions };
}

} // namespace caption
