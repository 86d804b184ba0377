#include "caption/captioncomposer.h"

#include "caption/balloontip.h"
#include "caption/captureworkers.h"
#include "caption/compositepicture.h"
#include "pictures/picturebox.h"
#include "platform/desktop.h"
#include "platform/paintwait.h"
#include "platform/screencapture.h"

#include <QBuffer>
#include <QPlainTextEdit>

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
    , m_workers(new CaptureWorkers(this))
    , m_readScreen(platform::canReadScreen() ? ScreenReader(platform::readScreenArea)
                                             : ScreenReader())
{
}

// Running workers finish before this object, to which they hand their captures, goes away.
CaptionComposer::~CaptionComposer()
{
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
    const QPoint point = origin == Origin::FixedPoint ? FixedPoint : platform::pointerPosition();
    const QString text = m_controls.captionEdit->toPlainText();
    if (origin == Origin::FixedPoint)
        m_controls.balloon->popUp(point, text, -1, false);
    else
        m_controls.balloon->popUp(point, text, -1);

    // Capture only once the screen shows the uncovered picture with the balloon fully drawn.
    const int generation = ++m_balloonGeneration;
    new platform::PaintWait(
        { m_controls.picture, m_controls.balloon }, MaxScreenWaitMs,
        [this, generation] { startCapture(generation); }, this);
}

void CaptionComposer::startCapture(int balloonGeneration)
{
    if (m_readScreen) {
        pictures::PictureBox *picture = m_controls.picture;
        const qreal ratio = picture->devicePixelRatioF();
        const QRect area(picture->mapToGlobal(QPoint()) * ratio, picture->size() * ratio);
        m_workers->start([this, read = m_readScreen, area, balloonGeneration] {
            deliver(encodeJpeg(read(area), JpegQuality), balloonGeneration);
        });
    } else {
        const QImage shown = platform::renderAsShown(m_controls.picture, m_controls.balloon);
        m_workers->start([this, shown, balloonGeneration] {
            deliver(encodeJpeg(shown, JpegQuality), balloonGeneration);
        });
    }
}

// On the worker's thread: stores the capture and hands it to the GUI thread while the composite
// is locked, so that the last composite stored is the last one shown.
void CaptionComposer::deliver(QByteArray capture, int balloonGeneration)
{
    if (capture.isEmpty()) {
        if (!m_composite.isClosed())
            QMetaObject::invokeMethod(
                this, [this, balloonGeneration] { showFailure(balloonGeneration); },
                Qt::QueuedConnection);
        return;
    }
    m_composite.store(std::move(capture), [this, balloonGeneration](const QByteArray &stored) {
        QMetaObject::invokeMethod(
            this, [this, stored, balloonGeneration] { show(stored, balloonGeneration); },
            Qt::QueuedConnection);
    });
}

void CaptionComposer::show(const QByteArray &composite, int balloonGeneration)
{
    m_controls.cover->setPicture(composite);
    uncover(balloonGeneration);
    emit compositeShown();
}

// The previous composite stays, so the screen keeps showing what a save would write.
void CaptionComposer::showFailure(int balloonGeneration)
{
    uncover(balloonGeneration);
    emit captureFailed();
}

void CaptionComposer::uncover(int balloonGeneration)
{
    m_controls.cover->show();
    // The cover now shows this balloon; a balloon popped up since waits for its own capture.
    if (balloonGeneration == m_balloonGeneration)
        m_controls.balloon->hide();
}

} // namespace caption
