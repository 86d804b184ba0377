#include "pictures/picturebox.h"

#include "composite/animationreader.h"
#include "composite/encodedformat.h"
#include "composite/framelayout.h"

#include <QBuffer>
#include <QImageReader>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>

namespace pictures {

namespace {

QImage decode(const QByteArray &encoded, QByteArray *format = nullptr)
{
    QBuffer buffer;
    buffer.setData(encoded);
    QImageReader reader(&buffer, composite::encodedFormat(encoded));
    if (format)
        *format = reader.format();
    return reader.read();
}

// The JPEG decoder fills a cut-off picture with grey and reports success, so a JPEG counts as
// whole only when its end-of-image marker follows its last scan.
bool isWholeJpeg(const QByteArray &encoded)
{
    return encoded.lastIndexOf("\xFF\xD9") > encoded.lastIndexOf("\xFF\xDA");
}

} // namespace

PictureBox::PictureBox(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PictureBox::~PictureBox() = default;

void PictureBox::setPicture(const QByteArray &encoded, qreal devicePixelRatio)
{
    m_encoded = encoded;
    m_ratio = devicePixelRatio;
    m_movie.reset();
    m_movieData.reset();
    if (composite::AnimationReader(encoded).isAnimation()) {
        m_movieData = std::make_unique<QBuffer>();
        m_movieData->setData(encoded);
        m_movie = std::make_unique<QMovie>(m_movieData.get());
        connect(m_movie.get(), &QMovie::frameChanged, this,
                [this] { showFrame(m_movie->currentImage()); });
        m_movie->start();
    } else {
        showFrame(decode(encoded));
    }
}

void PictureBox::showPictureOf(const PictureBox &other)
{
    if (other.isAnimated() || other.size() != size()) {
        setPicture(other.m_encoded, other.m_ratio);
        return;
    }
    m_movie.reset();
    m_movieData.reset();
    m_encoded = other.m_encoded;
    m_ratio = other.m_ratio;
    m_frame = other.m_frame;
    m_pixmap = other.m_pixmap;
    m_shownRect = other.m_shownRect;
    m_preparedFor = other.m_preparedFor;
    m_preparedRatio = other.m_preparedRatio;
    update();
}

composite::FrameLayout PictureBox::layout() const
{
    return composite::FrameLayout(size(), devicePixelRatioF(), m_ratio);
}

void PictureBox::showFrame(const QImage &frame)
{
    m_frame = frame;
    m_pixmap = QPixmap();
    m_preparedFor = size();
    m_preparedRatio = devicePixelRatioF();
    if (!frame.isNull()) {
        const composite::FrameLayout shown = layout();
        m_shownRect = shown.shownRect(frame.size());
        m_pixmap = QPixmap::fromImage(shown.prepared(frame));
    }
    update();
}

bool PictureBox::canShow(const QByteArray &encoded)
{
    QByteArray format;
    if (decode(encoded, &format).isNull())
        return false;
    return format != "jpeg" || isWholeJpeg(encoded);
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!m_pixmap.isNull())
        painter.drawPixmap(m_shownRect.topLeft(), m_pixmap);
}

// A box shown for the first time is told its size again: the frame prepared for it stays.
void PictureBox::resizeEvent(QResizeEvent *event)
{
    if (event->size() != m_preparedFor || devicePixelRatioF() != m_preparedRatio)
        showFrame(m_frame);
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    emit leftButtonPressed();
}

} // namespace pictures
