#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace platform {

void putPictureOnClipboard(const QImage &image, const QByteArray &encoded, const QString &mimeType,
                           const QString &file)
{
    auto *data = new QMimeData;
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
    QGuiApplication::clipboard()->setMimeData(data);
}

const QMimeData *clipboardContents()
{
    return QGuiApplication::clipboard()->mimeData();
}

} // namespace platform
