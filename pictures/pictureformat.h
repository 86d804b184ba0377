#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace pictures {

// A type of picture the boxes show: what the clipboard calls it, the suffix a saved file of it
// gets, and the names the file dialog lists.
struct PictureFormat
{
    QString mimeType;
    QString suffix;
    QStringList patterns;

    // Every type, in order of preference on the clipboard.
    static const QList<PictureFormat> &all();
    static QStringList mimeTypes();
    static QStringList patternsOfAll();
    // The type of encoded bytes, read from the bytes themselves.
    static std::optional<PictureFormat> of(const QByteArray &encoded);
};

} // namespace pictures
