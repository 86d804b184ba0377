#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QMimeData;

namespace platform {

// Offers a picture on the desktop's clipboard both as an image, for programs that take any
// bitmap, and as its own encoded bytes under their MIME type, for those that take files.
void putPictureOnClipboard(const QImage &image, const QByteArray &encoded, const QString &mimeType);

// What the clipboard holds now; it stays the clipboard's and changes with it.
const QMimeData *clipboardContents();

} // namespace platform
