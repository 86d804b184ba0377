#include "pictures/picturebox.h"

#include "codec/stillreader.h"
#include "composite/framelayout.h"
#include "pictures/frameplayer.h"

#include <QMouseEvent>
#include <QPainter>

namespace pictures {

PictureBox::PictureBox(QWidget *parent)
    : QWidget(parent)
    , m_player(new FramePlayer(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_player, &FramePlayer::frameReady, this, &PictureBox::showPrepared);
}

PictureBox::~PictureBox() = default;

void PictureBox::setPicture(const QByteArray &encoded, qreal devicePixelRatio,
                            const QImage &decoded)
{
    m_encoded = encoded;
    m_ratio = devicePixelRatio;
    m_given = decoded;
    prepare();
}

// Until the frame of a picture decoded elsewhere comes, the box shows what it showed.
void PictureBox::prepare()
{
    m_showsPicture = false;
    m_preparedFor = size();
    m_preparedRatio = devicePixelRatioF();
    // Formats that can hold an animation are never decoded here, nor stills too large to be. A
    // still decoded here is decoded again when the box is fitted anew, rather than kept beside
    // the frame as it shows.
    const QImage frame = m_given.isNull() ? codec::readStill(m_encoded, MaxDecodedHere) : m_given;
    if (!frame.isNull()) {
        m_player->stop();
        m_animated = false;
        showFrame(frame);
    } else {
        m_player->play(m_encoded, layout());
    }
}

void PictureBox::showPictureOf(const PictureBox &other)
{
    if (other.size() != size() || !other.m_showsPicture || other.m_animated) {
        setPicture(other.m_encoded, other.m_ratio);
        return;
    }
    m_player->stop();
    m_encoded = other.m_encoded;
    m_ratio = other.m_ratio;
    m_given = other.m_given;
    m_pixmap = other.m_pixmap;
    m_shownRect = other.m_shownRect;
    m_animated = false;
    m_preparedFor = other.m_preparedFor;
    m_preparedRatio = other.m_preparedRatio;
    m_showsPicture = true;
    update();
    emit pictureShown();
}

composite::FrameLayout PictureBox::layout() const
{
    return composite::FrameLayout(size(), devicePixelRatioF(), m_ratio);
}

void PictureBox::showFrame(const QImage &frame)
{
    const composite::FrameLayout shown = layout();
    showPrepared(shown.prepared(frame), shown.shownRect(frame.size()), false);
}

void PictureBox::setCaptions(const QList<balloon::Caption> &captions)
{
    if (captions == m_captions.captions() && m_captions.shown() == m_shownRect)
        return;
    if (!captions.isEmpty() && captions == m_earlierCaptions.captions()
        && m_earlierCaptions.shown() == m_shownRect
        && m_earlierDrawn.size() == (QSizeF(size()) * devicePixelRatioF()).toSize()
        && m_earlierDrawn.devicePixelRatio() == devicePixelRatioF()) {
        std::swap(m_captions, m_earlierCaptions);
        std::swap(m_captionsDrawn, m_earlierDrawn);
    } else {
        layOutCaptions(captions);
    }
    update();
}

void PictureBox::layOutCaptions(const QList<balloon::Caption> &captions)
{
    const balloon::CaptionLayer &earlier = m_captions.isEmpty() ? m_earlierCaptions : m_captions;
    balloon::CaptionLayer laidOut(captions, m_shownRect, &earlier);
    if (!m_captions.isEmpty()) {
        m_earlierCaptions = std::move(m_captions);
        m_earlierDrawn = m_captionsDrawn;
    }
    m_captions = std::move(laidOut);
    m_captionsDrawn = QPixmap();
    if (m_captions.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    m_captionsDrawn = QPixmap((QSizeF(size()) * ratio).toSize());
    m_captionsDrawn.setDevicePixelRatio(ratio);
    m_captionsDrawn.fill(Qt::transparent);
    QPainter painter(&m_captionsDrawn);
    m_captions.draw(painter);
}

QImage PictureBox::drawnCaptions() const
{
    // Drawn for another pixel ratio (a screen of another scale), it is not what the screen shows.
    if (m_captionsDrawn.isNull() || m_captionsDrawn.devicePixelRatio() != devicePixelRatioF()
        || m_captionsDrawn.size() != (QSizeF(size()) * devicePixelRatioF()).toSize())
        return {};
    QImage drawn = m_captionsDrawn.toImage();
    drawn.setDevicePixelRatio(1);
    return composite::FrameLayout::coveredPart(drawn);
}

void PictureBox::showPrepared(const QImage &prepared, const QRect &shownRect, bool animated)
{
    m_pixmap = prepared.isNull() ? QPixmap() : QPixmap::fromImage(prepared);
    m_shownRect = shownRect;
    // Text captions span the picture where it shows.
    if (!m_captions.isEmpty() && m_captions.shown() != shownRect)
        layOutCaptions(m_captions.captions());
    m_animated = animated;
    update();
    if (!m_showsPicture) {
        m_showsPicture = true;
        emit pictureShown();
    }
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!m_pixmap.isNull())
        painter.drawPixmap(m_shownRect.topLeft(), m_pixmap);
    if (!m_captionsDrawn.isNull())
        painter.drawPixmap(0, 0, m_captionsDrawn);
}

// A box shown for the first time is told its size again: the frame prepared for it stays.
void PictureBox::resizeEvent(QResizeEvent *)
{
    if (size() != m_preparedFor || devicePixelRatioF() != m_preparedRatio)
        prepare();
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    emit leftButtonPressed(event->position().toPoint(), event->modifiers());
}

} // namespace pictures
