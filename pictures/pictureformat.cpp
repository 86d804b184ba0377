/*
 * Holds the supported picture types in one table and draws the MIME type list, the file patterns
 * and the lookup by content from it.
 */
#include "pictures/pictureformat.h"

#include "codec/encodedformat.h"

namespace pictures {

const QList<PictureFormat> &PictureFormat::all()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The row order carries over to both lists.
    static const QList<PictureFormat> formats {
        { QStringLiteral("image/png"), QStringLiteral("png"), { QStringLiteral("*.png") } },
        { QStringLiteral("image/jpeg"),
          QStringLiteral("jpg"),
          { QStringLiteral("*.jpg"), QStringLiteral("*.jpeg") } },
        { QStringLiteral("image/gif"), QStringLiteral("gif"), { QStringLiteral("*.gif") } },
        { QStringLiteral("image/bmp"), QStringLiteral("bmp"), { QStringLiteral("*.bmp") } },
        { QStringLiteral("image/webp"), QStringLiteral("webp"), { QStringLiteral("*.webp") } },
    };
    return formats;
}

QStringList PictureFormat::mimeTypes()
{
    QStringList types;
    for (const PictureFormat &format : all())
        types << format.mimeType;
    return types;
}

QStringList PictureFormat::patternsOfAll()
{
    QStringList patterns;
    for (const PictureFormat &format : all())
        patterns << format.patterns;
    return patterns;
}

std::optional<PictureFormat> PictureFormat::of(const QByteArray &encoded)
{
    // The match is on the MIME type, not the suffix: a codec name of "jpeg" gives image/jpeg and
    // finds the row whose suffix is jpg.
    const QString type
        = QStringLiteral("image/") + QString::fromLatin1(codec::encodedFormat(encoded));
    for (const PictureFormat &format : all())
        if (format.mimeType == type)
            return format;
    return std::nullopt;
}

} // namespace pictures
