#pragma once

#include <QByteArray>
#include <QString>

class QMimeData;

namespace pictures {

// Where a pasted or dropped picture comes from: a file, encoded bytes, or nothing usable.
struct PictureSource
{
    enum Kind { None, File, Bytes, SeveralFiles };

    // Picture types taken as they are, in order of preference.
    static const QStringList &mimeTypes();

    // Reads what the data offers: one local file, encoded picture bytes of a type above, or a
    // bare bitmap (encoded as PNG).
    static PictureSource from(const QMimeData *data);

    // The MIME type of encoded picture bytes, empty when they are none the boxes show.
    static QString mimeTypeOf(const QByteArray &encoded);

    Kind kind = None;
    QString path;
    QByteArray bytes;
};

} // namespace pictures
