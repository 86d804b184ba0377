#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace platform {

void putPictureOnClipboard(const QImage &image, const QByteArray &encoded, const QString &mimeType,
                           const QString &file)
{
    putOnClipboard(pictureMimeData(image, encoded, mimeType, file));
}

QMimeData *pictureMimeData(const QImage &image, const QByteArray &encoded, const QString &mimeType,
                           const QString &file)
{
    auto *data = new QMimeData;
    if (!image.isNull())
        data->setImageData(image);
    // Set bytes win over the image's own encodings when another program asks for this type.
    if (!encoded.isEmpty() && !mimeType.isEmpty())
        data->setData(mimeType, encoded);
    if (!file.isEmpty()) {
        const QUrl url = QUrl::fromLocalFile(file);
        data->setUrls({ url });
        // As the desktop's file managers copy a file.
        data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    }
    return data;
}

void putOnClipboard(QMimeData *data)
{
    QGuiApplication::clipboard()->setMimeData(data);
}

const QMimeData *clipboardContents()
{
    return QGuiApplication::clipboard()->mimeData();
}

} // namespace platform
