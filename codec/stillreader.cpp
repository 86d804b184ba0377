#include "codec/stillreader.h"

#include "codec/pictureformat.h"

#include <QBuffer>
#include <QImageReader>

namespace codec {

QImage readStill(const QByteArray &encoded, qint64 maxPixels)
{
    const std::optional<PictureFormat> format = PictureFormat::sniff(encoded);
    if (!format || format->animated || format->qtName.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(encoded);
    QImageReader reader(&buffer, format->qtName);
    // The format is known: asking every image plugin first would load them all.
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > maxPixels)
        return {};
    return reader.read();
}

} // namespace codec
