#include "pictures/picturebox.h"

#include <QBuffer>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

namespace pictures {

namespace {

QImage decode(const QByteArray &encoded)
{
    QBuffer buffer;
    buffer.setData(encoded);
    QImageReader reader(&buffer);
    return reader.read();
}

} // namespace

PictureBox::PictureBox(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setPicture(const QByteArray &encoded)
{
    m_encoded = encoded;
    m_pixmap = QPixmap::fromImage(decode(encoded));
    update();
}

bool PictureBox::canShow(const QByteArray &encoded)
{
    return !decode(encoded).isNull();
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
