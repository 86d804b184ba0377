#include "pictures/picturebox.h"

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
    QImageReader reader(&buffer);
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

bool isAnimation(const QByteArray &encoded)
{
    QBuffer buffer;
    buffer.setData(encoded);
    QImageReader reader(&buffer);
    return reader.supportsAnimation() && reader.imageCount() > 1;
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
    if (isAnimation(encoded)) {
        m_movieData = std::make_unique<QBuffer>();
        m_movieData->setData(encoded);
        m_movie = std::make_unique<QMovie>(m_movieData.get());
        connect(m_movie.get(), &QMovie::frameChanged, this, [this] {
            m_pixmap = m_movie->currentPixmap();
            m_pixmap.setDevicePixelRatio(m_ratio);
            update();
        });
        m_movie->start();
    } else {
        m_pixmap = QPixmap::fromImage(decode(encoded));
        m_pixmap.setDevicePixelRatio(devicePixelRatio);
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
    painter.drawPixmap(0, 0, m_pixmap);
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
