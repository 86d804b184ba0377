#pragma once

#include <QByteArray>
#include <QString>

class QMimeData;

namespace pictures {

// Where a pasted or dropped picture comes from: a file, encoded bytes, or nothing usable.
struct PictureSource
{
    enum Kind { None, File, Bytes, SeveralFiles };

    // Reads what the data offers: one local file, encoded picture bytes of a type the boxes
    // show (see codec::PictureFormat), or a bare bitmap (encoded as PNG).
    static PictureSource from(const QMimeData *data);

    Kind kind = None;
    QString path;
    QByteArray bytes;
};

} // namespace pictures
