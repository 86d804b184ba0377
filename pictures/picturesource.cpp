/*
 * Turns clipboard or drop data into one picture source, trying file links first, then encoded
 * bytes, then a bare bitmap. The first usable offer wins, and the kind stays None if there is
 * none.
 */
#include "pictures/picturesource.h"

#include "codec/pictureformat.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

namespace pictures {

PictureSource PictureSource::from(const QMimeData *data)
{
    PictureSource source;
    if (!data)
        return source;
    if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        if (urls.size() > 1) {
            source.kind = SeveralFiles;
            return source;
        }
        // A single web link falls through, so picture data offered along with it can still be
        // used.
        if (urls.size() == 1 && urls.first().isLocalFile()) {
            source.kind = File;
            source.path = urls.first().toLocalFile();
            return source;
        }
    }
    for (const QString &type : codec::PictureFormat::mimeTypesOf(codec::PictureFormat::opened())) {
        if (data->hasFormat(type)) {
            source.bytes = data->data(type);
            // A type that is announced but delivers nothing is passed over for the next one.
            if (!source.bytes.isEmpty()) {
                source.kind = Bytes;
                return source;
            }
        }
    }
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        QBuffer buffer(&source.bytes);
        buffer.open(QIODevice::WriteOnly);
        // The PNG is written straight into source.bytes; the kind is set only on success, so a
        // failed encoding still counts as None.
        if (!image.isNull() && image.save(&buffer, "PNG"))
            source.kind = Bytes;
    }
    return source;
}

} // namespace pictures
