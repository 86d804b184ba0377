#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// A picture in a file encoding, as a file or another program holds it.
inline QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}
