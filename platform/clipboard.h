#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QMimeData;

namespace platform {

// Offers a picture on the desktop's clipboard both as an image, for programs that take any
// bitmap, and as its own encoded bytes under their MIME type, for those that take files; with a
// file holding those bytes, also as that file, for programs that take only files whole.
void putPictureOnClipboard(const QImage &image, const QByteArray &encoded, const QString &mimeType,
                           const QString &file = {});

// The same offers, for the clipboard or a drag; without an image, just the bytes and the file.
QMimeData *pictureMimeData(const QImage &image, const QByteArray &encoded, const QString &mimeType,
                           const QString &file = {});
// The clipboard takes the data.
void putOnClipboard(QMimeData *data);

// What the clipboard holds now; it stays the clipboard's and changes with it.
const QMimeData *clipboardContents();

} // namespace platform
