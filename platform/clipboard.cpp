#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform {

void putPictureOnClipboard(const QImage &image, const QByteArray &encoded, const QString &mimeType)
{
    auto *data = new QMimeData;
    data->setImageData(image);
    // Set bytes win over the image's own encodings when another program asks for this type.
    if (!encoded.isEmpty() && !mimeType.isEmpty())
        data->setData(mimeType, encoded);
    QGuiApplication::clipboard()->setMimeData(data);
}

const QMimeData *clipboardContents()
{
    return QGuiApplication::clipboard()->mimeData();
}

} // namespace platform
